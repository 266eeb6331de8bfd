#include "model/trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "model/doll.h"
#include "model/text.h"

namespace tolven {

void trace_printf(const Doll& d, const char* fmt, ...) {
    if (!d.debug) return;
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n > 0) {
        std::string text(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), fmt, ap);
        text.resize(static_cast<size_t>(n));
        // A doll's names and texts reach the terminal escaped.
        std::fputs(terminal_trace(text).c_str(), stdout);
        // A file or a pipe reading the traces sees each line as it comes.
        std::fflush(stdout);
    }
    va_end(ap);
}

} // namespace tolven
