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
// holds a space, separated by single spaces. A name after an archive is left out: opening the
// archive again offers its configurations as the first time. Cannot fail.
std::string build_recent_line(const Doll& d, const std::string& name);

// A stored line in the form build_recent_line gives: the name after an archive (the pattern
// "*.cnf" of older lists, or one configuration) dropped, so one archive is one entry.
std::string recent_line_normal(const std::string& line);

// Splits a recent-file line into arguments: blanks (spaces, tabs) separate them, a double
// quote starts an argument that runs to the next double quote. Cannot fail.
std::vector<std::string> split_cmdline(const std::string& text);

} // namespace tolven::shell
