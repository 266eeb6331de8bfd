// Diagnostic traces, printed on standard output only in debug mode.
#pragma once

namespace tolven {

// Set by the debug switch of the command line.
extern bool debug_mode;

// printf to standard output when debug_mode is on; otherwise nothing. Cannot fail.
void trace_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace tolven
