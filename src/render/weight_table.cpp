// The weight table of the vector family: entry k holds k in four 16-bit words.
#include <cstdint>
#include <cstdlib>

#include "render/blit.h"

namespace tolven {

uint16_t* weight_table = nullptr;

bool weight_table_init() {
    if (weight_table) return true;
    // 257 entries of four words, on a 32-byte boundary; kept until exit.
    void* block = std::aligned_alloc(32, 257 * 8 + 24);
    if (!block) return false;
    auto* t = static_cast<uint16_t*>(block);
    for (int k = 0; k <= 256; ++k)
        for (int lane = 0; lane < 4; ++lane) t[4 * k + lane] = static_cast<uint16_t>(k);
    weight_table = t;
    return true;
}

} // namespace tolven
