// Block-static Huffman coding of "-lh4-" to "-lh7-": each block starts with its symbol count
// and three code-length tables (length codes, characters/lengths, positions).
#pragma once

#include <cstdint>

#include "model/lzh/bits.h"
#include "model/lzh/huffman_table.h"

namespace tolven::lzh {

inline constexpr int kCharSymbols = 510; // 256 literals and match lengths 3..256
inline constexpr int kLengthSymbols = 19;

struct StaticHuffman {
    int position_symbols = 14;   // 14 (-lh4-, -lh5-), 16 (-lh6-), 17 (-lh7-)
    int position_count_bits = 4; // 4 or 5
    uint16_t block_left = 0;     // symbols left in the current block (0 reads as 65536)
    uint8_t char_len[kCharSymbols] = {};
    uint8_t pt_len[kLengthSymbols + 1] = {};
    HuffmanTable chars;
    HuffmanTable pt; // length codes while reading a block head, positions after it
};

// Prepares for the first block with the method's position alphabet. Cannot fail.
void static_start(StaticHuffman& h, int position_symbols, int position_count_bits);

// Reads a block head: the symbol count and the three tables. Cannot fail; corrupt heads
// give tables that still decode to valid symbols.
void static_read_block(StaticHuffman& h, BitReader& b);

// Next character/length symbol (0..509), reading a block head when the block is used up.
inline int static_decode_c(StaticHuffman& h, BitReader& b) {
    if (h.block_left == 0) static_read_block(h, b);
    --h.block_left;
    return table_decode(h.chars, b);
}

// Next match distance minus one.
inline unsigned static_decode_p(StaticHuffman& h, BitReader& b) {
    int j = table_decode(h.pt, b);
    if (j == 0) return 0;
    return (1u << (j - 1)) + bits_get(b, j - 1);
}

} // namespace tolven::lzh
