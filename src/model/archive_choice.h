// Choosing the configuration inside an archive without a window.
#pragma once

#include <string>
#include <vector>

namespace tolven {

struct Doll;

// One configuration found inside the archive at the front location (nested archives
// included): the entry to preselect and its name for messages.
struct CnfCandidate {
    int entry = 0;           // entry number in the archive that ends up at the front
    std::string name;        // the member's full name, raw doll bytes
    std::string dir;         // the member's directory, empty for the root
};

// Lists the configuration files matching `pattern` inside the archive at the front location,
// searching nested archives as the viewer does (they are extracted into the private temporary
// folder and pushed as locations). Empty when there is none.
std::vector<CnfCandidate> choose_cnf_in_archive(Doll& d, const std::string& pattern);

} // namespace tolven
