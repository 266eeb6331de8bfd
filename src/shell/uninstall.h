// The uninstaller on this platform ("-uninst"): when another viewer runs it asks whether to
// close them all; then it removes this user's settings and recent-file list. No program
// file is deleted and no batch file is written (the package manager owns the program), and
// no uninstall entry exists to remove.
#pragma once

#include <string>

namespace tolven::shell {

struct Viewer;

// Runs the uninstaller, asking through the answerer of `v` in its language; the process's exit
// code, always 1. `service` names the open service to look for running viewers (service_name() when
// empty).
int run_uninstaller(Viewer& v, const std::string& service = {});

// Removes the user's settings file (settings_store.h: the settings and the recent list) and
// its "TOLVEN" folder when that is left empty. Cannot fail.
void remove_user_settings();

} // namespace tolven::shell
