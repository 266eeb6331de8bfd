// Create Shortcut to: a desktop launcher that opens the doll on show with the same locations
// and configuration, on the desktop, in the applications menu, in the current folder or where
// a Save dialog says.
#pragma once

#include <string>

#include "shell/menu_table.h"

namespace tolven::shell {

class Frame;

// The launcher's file name for a title (the doll's bytes) or, when the title is empty, for
// the configuration's file name: title_for_names made file-name safe, in UTF-8, shortened at a
// character boundary so that with `prefix` and ".desktop" it fits a file name; `prefix` in
// front and ".desktop" after it.
std::string shortcut_file_name(const std::string& title, const std::string& cnf_name,
                               const std::string& prefix = "");

// Runs one of the commands 105-108 on the doll on show. The icon is the selected rectangle
// as a PNG next to the doll while selection mode is on in 256-colour mode (which this ends),
// else the program's. Failures to write say so in a message box; a cancelled dialog makes
// nothing. Returns the launcher's path, or empty when none was written.
std::string shortcut_create(Frame& f, Command id);

} // namespace tolven::shell
