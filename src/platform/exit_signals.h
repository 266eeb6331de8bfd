// SIGTERM, SIGINT and SIGHUP end a run through its normal shutdown instead of killing it on
// the spot (which would leave the private temporary folder behind). The handler only notes
// the signal in a pipe; the program reads it where it is safe to act.
#pragma once

namespace tolven {

// Installs the handlers (once) and returns the pipe's reading end, which becomes readable
// with one byte (the signal number) per signal; -1 when the pipe could not be made.
int exit_signals_install();

// For a program without an event loop: installs the handlers and starts a thread that, on
// the first signal, removes the private temporary folder and then ends the process by that
// signal, as the default action would have. False when it could not be started.
bool exit_signals_cleanup_and_end();

// Ends the process by signal `sig` with its default action, after the caller has shut down.
// Does not return when `sig` ends processes by default.
void exit_by_signal(int sig);

} // namespace tolven
