#include "model/trace.h"

#include <cstdarg>
#include <cstdio>

namespace tolven {

bool debug_mode = false;

void trace_printf(const char* fmt, ...) {
    if (!debug_mode) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
}

} // namespace tolven
