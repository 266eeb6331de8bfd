// "-lh3-": block-static Huffman with 286 character/length symbols sent as flagged 4-bit
// lengths, and positions by a sent 128-symbol code or the fixed code table 1.
#pragma once

#include <cstdint>

#include "model/lzh/bits.h"
#include "model/lzh/huffman_table.h"

namespace tolven::lzh {

inline constexpr int kLh3CharSymbols = 286;
inline constexpr int kLh3PositionSymbols = 128;

struct Lh3Huffman {
    uint16_t block_left = 0; // 0 reads as 65536 once a head has been read
    uint8_t char_len[kLh3CharSymbols] = {};
    uint8_t pos_len[kLh3PositionSymbols] = {};
    HuffmanTable chars;
    HuffmanTable pos;
};

// Fills `len` with the lengths of a fixed position code table (0 or 1) for `n` symbols.
void fixed_position_lengths(int which, int n, uint8_t* len);

// Prepares for the first block. Cannot fail.
void lh3_start(Lh3Huffman& h);

// Reads a block head. Cannot fail.
void lh3_read_block(Lh3Huffman& h, BitReader& b);

// Next character/length symbol; 285 is followed by 8 raw bits added to it (285..540).
inline int lh3_decode_c(Lh3Huffman& h, BitReader& b) {
    if (h.block_left == 0) lh3_read_block(h, b);
    --h.block_left;
    int j = table_decode(h.chars, b);
    if (j == kLh3CharSymbols - 1) j += static_cast<int>(bits_get(b, 8));
    return j;
}

// Next match distance minus one: position symbol x 64 plus 6 raw bits.
inline unsigned lh3_decode_p(Lh3Huffman& h, BitReader& b) {
    unsigned j = static_cast<unsigned>(table_decode(h.pos, b));
    return (j << 6) + bits_get(b, 6);
}

} // namespace tolven::lzh
