// The viewer's way out on SIGTERM, SIGINT and SIGHUP: the event loop closes the frame as
// File > Exit does (settings saved, the doll unloaded, the temporary folder removed).
#pragma once

class QWidget;

namespace tolven::shell {

// Watches the exit signals from the event loop: the first closes `window` as File > Exit
// does (a question about unsaved changes may keep it open); another after that ends the event
// loop without asking. Cannot fail: without the pipe the signals keep their default action.
void exit_on_signal_install(QWidget& window);

// The signal that ended the event loop, or 0.
int exit_signal_received();

} // namespace tolven::shell
