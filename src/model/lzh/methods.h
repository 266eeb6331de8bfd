// The table of LZH compression methods the member stream understands.
#pragma once

#include <cstdint>

namespace tolven::lzh {

enum class Decoding {
    stored, // copied unchanged
    lh1,    // adaptive Huffman, fixed position code table 0
    lh2,    // adaptive Huffman for characters and positions
    lh3,    // block-static Huffman, 286 symbols, 128 position symbols or fixed table 1
    block,  // block-static Huffman of -lh4- .. -lh7-
    lzs,    // LArc: flag bit, literal or 11-bit position with 4-bit length
    lz5,    // LArc: flag byte for 8 items, literal or 12-bit position with 4-bit length
};

struct MethodInfo {
    const char* id; // five-character identifier
    Decoding decoding;
    int dict_bits;        // the dictionary (and output block) is 2^dict_bits bytes
    int position_symbols; // block-static methods
    int position_bits;    // width of the position lengths' count field
};

// Index in the method table of a five-character method (ASCII case matters, as in the
// headers); the index of a method not in the table is -1.
int method_index(const char* method);

// The table entry for an index; an unknown index (-1) gives "stored" with 13 bits.
const MethodInfo& method_info(int index);

// The most bytes the method can produce from `packed` bytes of compressed data: the packed
// size for a stored member; for the others the best every code can do (a block-static block
// of one symbol costs nothing per symbol after its head, so those methods are bounded by
// the blocks their heads allow). A member claiming more is damaged. Never fails.
int64_t max_unpacked(const MethodInfo& method, int64_t packed);

// Number of entries in the method table.
int method_count();

} // namespace tolven::lzh
