// Canonical Huffman decoding tables of the block-static LZH methods, built from code lengths
// the way LHA assigns codes (shorter codes first, symbols in order within one length).
#pragma once

#include <cstdint>

#include "model/lzh/bits.h"

namespace tolven::lzh {

inline constexpr int kMaxCodeLength = 16;
inline constexpr int kMaxSymbols = 512;

// A table over the top `fast_bits` bits, with a canonical search for the longer codes.
// Any set of lengths gives a usable table: codes beyond a full code space are dropped, and
// bit patterns that no code covers decode as the first symbol.
struct HuffmanTable {
    static constexpr uint16_t kLong = 0xFFFF; // fast entry marker: code is longer
    int fast_bits = 12;
    int symbols = 0;
    uint16_t fast[1 << 12];                  // (length << 10) | symbol
    uint32_t first[kMaxCodeLength + 2] = {}; // first code of each length, 16-bit aligned
    uint16_t count[kMaxCodeLength + 2] = {};
    uint16_t offset[kMaxCodeLength + 2] = {};
    uint16_t sorted[kMaxSymbols] = {};
};

// Builds the table for `n` symbols (n <= 512) with lengths `len` (0: unused; above 16 counts
// as unused) over a `fast_bits` lookup (at most 12). Cannot fail.
void table_build(HuffmanTable& t, int n, const uint8_t* len, int fast_bits);

// Makes every lookup answer `symbol` while consuming no bits (a block with one symbol).
void table_single(HuffmanTable& t, int symbol, int fast_bits);

// Decodes one symbol from the reader.
[[gnu::always_inline]] inline int table_decode(const HuffmanTable& t, BitReader& b) {
    unsigned v = bits_peek16(b);
    uint16_t e = t.fast[v >> (16 - t.fast_bits)];
    if (e != HuffmanTable::kLong) {
        bits_skip(b, e >> 10);
        return e & 0x3FF;
    }
    for (int l = t.fast_bits + 1; l <= kMaxCodeLength; ++l) {
        uint32_t code = v >> (16 - l);
        uint32_t base = t.first[l] >> (16 - l);
        if (code >= base && code - base < t.count[l]) {
            bits_skip(b, l);
            return t.sorted[t.offset[l] + (code - base)];
        }
    }
    // No code covers these bits (an incomplete table in corrupt data).
    bits_skip(b, t.fast_bits);
    return 0;
}

} // namespace tolven::lzh
