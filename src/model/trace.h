// Debug traces of the program (the --debug switch).
#pragma once

namespace tolven {

struct Doll;

// printf to standard output when the doll's debug flag is on, the text escaped for a terminal
// (terminal_trace); otherwise nothing. Cannot fail.
void trace_printf(const Doll& d, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

} // namespace tolven
