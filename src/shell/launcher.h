// Desktop launchers (freedesktop .desktop files): the Exec line quoted by the desktop-entry
// rules, the file's text, writing it whole and executable, and the user's desktop folder.
#pragma once

#include <string>
#include <vector>

namespace tolven::shell {

// One argument of an Exec line: in double quotes, with ", `, $ and \ escaped by a backslash
// and % doubled, then escaped as a key-file string (so a backslash becomes four, a line
// break "\n"). Any bytes survive a launcher's parsing unchanged. Cannot fail.
std::string exec_argument(const std::string& arg);

// A value of a key-file string ("\\", "\n", "\t", "\r" escaped; a leading blank as "\s").
std::string key_file_string(const std::string& value);

struct Launcher {
    std::string name;              // UTF-8
    std::string program;           // the program to run
    std::vector<std::string> args; // its arguments
    std::string working_dir;       // where it runs; none when empty
    std::string icon;              // an icon name of the theme or a file's absolute path
};

// The launcher's text: a "Desktop Entry" of Type=Application with Name, Exec, Path, Icon,
// Terminal=false. Cannot fail.
std::string launcher_text(const Launcher& l);

// Writes `text` to `path` whole and executable (0755): under a temporary name beside it, then
// renamed into place, so that a file already there is replaced only by a complete one. False
// with nothing left behind when that fails.
bool write_launcher(const std::string& path, const std::string& text);

// The user's desktop folder: what "xdg-user-dir DESKTOP" answers, else ~/Desktop. Empty when
// neither can be had (no HOME).
std::string desktop_folder();

// The user's applications menu folder: $XDG_DATA_HOME/applications, else
// ~/.local/share/applications. Empty without either (no HOME).
std::string applications_folder();

// True when `s` is well-formed UTF-8 (a launcher holds nothing else).
bool valid_utf8(const std::string& s);

} // namespace tolven::shell
