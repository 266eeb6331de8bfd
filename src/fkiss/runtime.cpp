#include "fkiss/runtime.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "model/doll.h"
#include "model/trace.h"

namespace tolven {

void fkiss_trace(const Doll& d, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        va_end(ap);
        return;
    }
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, ap);
    va_end(ap);
    text.resize(static_cast<size_t>(n));
    if (d.trace_sink)
        d.trace_sink(text.c_str());
    else
        trace_printf(d, "%s", text.c_str());
}

void fkiss_seed_random(FkissRuntime& rt, uint32_t seed) {
    rt.random_state = seed;
}

// A linear congruential generator with the classic C library constants; scripts only need
// "some number", and a fixed seed makes runs repeatable in tests.
int32_t fkiss_random(FkissRuntime& rt) {
    rt.random_state = rt.random_state * 214013u + 2531011u;
    return static_cast<int32_t>((rt.random_state >> 16) & 0x7FFF);
}

int32_t rand_between(FkissRuntime& rt, int32_t a, int32_t b) {
    int64_t lo = std::min(a, b), hi = std::max(a, b);
    int64_t span = hi - lo + 1;
    return static_cast<int32_t>(lo + fkiss_random(rt) % span);
}

} // namespace tolven
