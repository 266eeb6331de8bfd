// The processor feature check behind the default blit family.
#include "render/blit.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tolven {

bool vector_available() {
#if defined(__x86_64__) || defined(__i386__)
    // __get_cpuid_max answers 0 when the identification instruction itself is missing.
    if (__get_cpuid_max(0, nullptr) < 1) return false;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (edx >> 26) & 1;
#else
    return false;
#endif
}

} // namespace tolven
