#include "model/trace.h"

#include <cstdarg>
#include <cstdio>

#include "model/doll.h"

namespace tolven {

void trace_printf(const Doll& d, const char* fmt, ...) {
    if (!d.debug) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
}

} // namespace tolven
