// Reading the command line into the doll's search locations and the configuration name.
#pragma once

#include <string>
#include <vector>

namespace tolven {
struct Doll;
}

namespace tolven::shell {

struct ShellState;

// The switches the command line can carry besides the doll it names.
struct Switches {
    bool debug = false;
    bool english_set = false; // a switch beginning with e or j was given
    bool english = false;     // the last of them
    bool uninstall = false;
    std::string unknown;              // the first switch that means nothing here
    std::vector<std::string> missing; // folders, archives and configurations that do not exist
};

enum class CmdlineResult { kGo, kEnd };

// The start-up mode a whole command line selects: the message window for exactly
// "notepad", else the viewer (the uninstaller is a switch, found by read_cmdline).
bool is_message_window_command_line(const std::vector<std::string>& args);

// Reads the tokens after the program name: switches into `sw` (d..., --debug, e..., j...,
// uninst; nodibsection is accepted and changes nothing; the first other switch is kept in
// `sw.unknown`); folders (ending in "/" or
// "\", or existing directories) and ".lzh"/".zip" archives are pushed in front of the locations by
// full path; any other path is a configuration name (".cnf" appended when it has no
// extension and no file of that exact name exists; its folder pushed); afterwards a location
// without a name gives "*.cnf", a name without a location pushes the current folder. Traces
// "DIR: ", "LZH: " and "CNF: " lines. Every named path that does not exist (a configuration
// with the ".cnf" it got) is added to `sw.missing`; it is still pushed and named, so the open
// asks for it as for any missing file. kEnd at "uninst" (reading stops there). Cannot fail.
CmdlineResult read_cmdline(const std::vector<std::string>& tokens, Doll& d, ShellState& s,
                           Switches& sw);

} // namespace tolven::shell
