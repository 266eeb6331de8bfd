// What the viewer does before it needs a window: --help and --version, and the one clear
// line when there is no display to open a window on.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tolven::shell {

// For "--help" or "--version" anywhere among the arguments (after the program name): prints
// the usage or "tolven VERSION" to `out` and answers 0, the exit status. -1 for any other
// command line, which the viewer goes on to read.
int early_option(const std::vector<std::string>& args, FILE* out);

// The line to print when no window can be opened: empty when a platform plugin was named
// (QT_QPA_PLATFORM) or DISPLAY or WAYLAND_DISPLAY is set.
std::string missing_display_line();

// Runs `make` (the application's construction) so that a platform plugin that cannot
// connect to its display ends the process with `missing_display_line`-like text on stderr
// and exit status 1, instead of an abort.
void guard_platform_start(void (*make)(void*), void* user);

} // namespace tolven::shell
