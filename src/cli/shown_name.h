// Names from archives and dolls as they are printed on a terminal.
#pragma once

#include <string>

namespace tolven::cli {

// A code page 932 name as UTF-8 with every control byte written as \xNN (and a backslash
// as it is), so that a name cannot move the cursor, clear the screen or forge lines. Never
// fails.
std::string shown_name(const std::string& raw);

// A path or text that may be UTF-8 (the command line, the file system) or code page 932 (a
// doll's names), escaped the same way. Never fails.
std::string shown_path(const std::string& raw);

} // namespace tolven::cli
