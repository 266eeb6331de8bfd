// The filter lists of the viewer's file dialogs, in the menus' language.
#pragma once

#include <string>

namespace tolven::shell {

// Open and Add: dolls (configurations and archives), configurations, each kind of archive,
// pictures that open as dolls, all files; ";;"-separated.
std::string open_dialog_filter(bool english);

// Save as: configurations, all files.
std::string save_dialog_filter(bool english);

// The first entry of save_dialog_filter, the one the dialog shows at first.
std::string save_dialog_shown_filter(bool english);

// Create Shortcut to > Other folders: launchers, all files.
std::string launcher_dialog_filter(bool english);

} // namespace tolven::shell
