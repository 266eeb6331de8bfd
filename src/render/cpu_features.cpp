// The processor feature check behind the default blit family.
#include "render/blit.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tolven {

int mmx_available() {
#if defined(__x86_64__) || defined(__i386__)
    // __get_cpuid_max answers 0 when the identification instruction itself is missing.
    if (__get_cpuid_max(0, nullptr) < 1) return 0;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    return (edx >> 23) & 1;
#else
    return 0;
#endif
}

} // namespace tolven
