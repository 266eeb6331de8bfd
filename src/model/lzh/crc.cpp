#include "model/lzh/crc.h"

#include <array>

namespace tolven::lzh {

namespace {

// Sixteen tables: the CRC of one byte at each of sixteen positions, so that sixteen bytes
// are folded in with one step of independent lookups (8 KiB, which stays in the first-level
// cache).
constexpr int kSlices = 16;

constexpr std::array<std::array<uint16_t, 256>, kSlices> make_tables() {
    std::array<std::array<uint16_t, 256>, kSlices> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : c >> 1;
        t[0][i] = c;
    }
    for (unsigned i = 0; i < 256; ++i)
        for (int k = 1; k < kSlices; ++k)
            t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

constexpr auto kTables = make_tables();

} // namespace

uint16_t crc16_update(uint16_t crc, const uint8_t* p, size_t n) {
    const auto& t = kTables;
    while (n >= 16) {
        uint16_t lo = static_cast<uint16_t>(crc ^ (p[0] | (p[1] << 8)));
        crc = static_cast<uint16_t>(t[15][lo & 0xFF] ^ t[14][lo >> 8] ^ t[13][p[2]] ^ t[12][p[3]] ^
                                    t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^
                                    t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^
                                    t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]]);
        p += 16;
        n -= 16;
    }
    while (n--) crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF]);
    return crc;
}

} // namespace tolven::lzh
