#include "model/archive_choice.h"

#include "model/doll.h"

namespace tolven {

// FIXME: archives cannot be read yet.
std::vector<CnfCandidate> choose_cnf_in_archive(Doll&, const std::string&) { return {}; }

} // namespace tolven
