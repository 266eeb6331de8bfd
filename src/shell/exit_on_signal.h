// The viewer's way out on SIGTERM, SIGINT and SIGHUP: the event loop closes the frame as
// File > Exit does (settings saved, the doll unloaded, the temporary folder removed).
#pragma once

namespace tolven::shell {

struct Viewer;

// Watches the exit signals from the event loop of viewer `v` (which must have its frame):
// the first closes the frame as File > Exit does (a question about unsaved changes may keep
// it open). While a modal dialog, a popup menu or a load is under way the frame cannot go at
// once: every event loop is ended instead (boxes still to come return at once) and
// `v.shut_down_after_loop` is set, so that main shuts down as File > Exit does after the
// loop. Another signal after the first does the same without asking. The signal is noted in
// `v.exit_signal`. Cannot fail: without the pipe the signals keep their default
// action.
void exit_on_signal_install(Viewer& v);

} // namespace tolven::shell
