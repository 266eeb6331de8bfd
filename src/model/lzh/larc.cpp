#include "model/lzh/larc.h"

#include <cstring>

namespace tolven::lzh {

void lz5_preset(uint8_t* dict) {
    std::memset(dict, ' ', 4096);
    uint8_t* p = dict + 18;
    for (int i = 0; i < 256; ++i) {
        std::memset(p, i, 13);
        p += 13;
    }
    for (int i = 0; i < 256; ++i) *p++ = static_cast<uint8_t>(i);
    for (int i = 0; i < 256; ++i) *p++ = static_cast<uint8_t>(255 - i);
    std::memset(p, 0, 128);
    p += 128;
    std::memset(p, ' ', 110);
}

} // namespace tolven::lzh
