// Choosing the configuration inside an archive without a window: the pattern rule of the
// viewer's choice menu, and the descent into archives nested in the archive.
#pragma once

#include <string>
#include <vector>

#include "model/storage.h"

namespace tolven {

struct Doll;

// One configuration found inside the archive at the front location (nested archives
// included): the entry to preselect and its name for messages.
struct CnfCandidate {
    int entry = 0;    // entry number in the archive that ends up at the front
    std::string name; // the member's full name, raw doll bytes
    std::string dir;  // the member's directory, empty for the root
};

// Deepest nesting of archives followed before giving up (an archive may contain itself).
inline constexpr int kMaxArchiveNesting = 8;

// The choice menu's rule for archive entries, ASCII case ignored: the literal text before
// the first wildcard must begin the name; then, from the name's start, "?" skips one byte,
// "*" switches to searching, and each literal run must follow at once (before any "*") or is
// searched for (after one). A pattern used up matches whatever follows, so "*.cnf" matches
// "a.cnf.txt" too. Never fails.
bool cnf_pattern_match(const std::string& pattern, const std::string& name);

// Numbers (from 1, archive order) of the entries whose whole name matches `pattern`.
std::vector<int> archive_matches(Archive& a, const std::string& pattern);

// Lists the configuration files matching `pattern` inside the archive at the front location.
// When there is none but the archive holds archives ("*.lzh"), the first of them is
// extracted into the private temporary folder and searched instead, as deep as needed (up
// to kMaxArchiveNesting); only the innermost copy stays among the locations, in front of the
// archive that was named. Empty when nothing matched: the front location is then removed.
std::vector<CnfCandidate> choose_cnf_in_archive(Doll& d, const std::string& pattern);

} // namespace tolven
