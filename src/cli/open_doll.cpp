#include "cli/open_doll.h"

namespace tolven::cli {

bool parse_open_args(int, char**, OpenRequest&, std::vector<std::string>&) { return false; }
OpenResult open_doll(const OpenRequest&) { return {}; }
std::string format_message(const LoadMessage&) { return {}; }

} // namespace tolven::cli
