// The text of a recent-file entry and splitting it back into arguments.
#pragma once

#include <string>
#include <vector>

namespace tolven {
struct Doll;
}

namespace tolven::shell {

// The recent-file line for the doll's locations and `name`: every location from the back to
// the front that is no temporary copy, then the name; each written in double quotes when it
// holds a space, separated by single spaces. Cannot fail.
std::string build_recent_line(const Doll& d, const std::string& name);

// Splits a recent-file line into arguments: blanks (spaces, tabs) separate them, a double
// quote starts an argument that runs to the next double quote. Cannot fail.
std::vector<std::string> split_cmdline(const std::string& text);

} // namespace tolven::shell
