// The LArc methods "-lzs-" and "-lz5-": LZSS with flag bits and fixed-width positions that
// are absolute places in the dictionary.
#pragma once

#include <cstdint>

#include "model/lzh/bits.h"

namespace tolven::lzh {

struct LarcState {
    unsigned match_place = 0; // position field of the last match
    unsigned flags = 0;       // -lz5-: flag byte being consumed, lowest bit first
    int flag_count = 0;       // -lz5-: items left under the current flag byte
};

// -lzs-: literal (0..255) or 256 + length symbol (length = symbol - 254).
inline int lzs_decode_c(LarcState& s, BitReader& b) {
    if (bits_get(b, 1)) return static_cast<int>(bits_get(b, 8));
    s.match_place = bits_get(b, 11);
    return static_cast<int>(bits_get(b, 4)) + 0x100;
}

// -lzs-: distance minus one of the last match, for output place `out`.
inline unsigned lzs_decode_p(const LarcState& s, uint32_t out) {
    return (out - s.match_place - 18) & 0x7FF;
}

// -lz5-: literal or 256 + length symbol (length = symbol - 253); bytes come straight from
// the archive file, end-of-file reading as 0xFF.
inline int lz5_decode_c(LarcState& s, ByteSource& src) {
    if (s.flag_count == 0) {
        s.flag_count = 8;
        s.flags = static_cast<unsigned>(source_getc(src)) & 0xFF;
    }
    --s.flag_count;
    unsigned c = static_cast<unsigned>(source_getc(src)) & 0xFF;
    bool literal = s.flags & 1;
    s.flags >>= 1;
    if (literal) return static_cast<int>(c);
    unsigned c2 = static_cast<unsigned>(source_getc(src)) & 0xFF;
    s.match_place = c + ((c2 & 0xF0) << 4);
    return static_cast<int>((c2 & 0x0F) + 0x100);
}

// -lz5-: distance minus one of the last match, for output place `out`.
inline unsigned lz5_decode_p(const LarcState& s, uint32_t out) {
    return (out - s.match_place - 19) & 0xFFF;
}

// Fills a 4096-byte dictionary as LArc does before "-lz5-" data.
void lz5_preset(uint8_t* dict);

} // namespace tolven::lzh
