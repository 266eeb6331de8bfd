#include "model/lzh/huffman_table.h"

namespace tolven::lzh {

void table_build(HuffmanTable& t, int n, const uint8_t* len, int fast_bits) {
    if (n > kMaxSymbols) n = kMaxSymbols;
    if (fast_bits > 12) fast_bits = 12;
    t.fast_bits = fast_bits;
    t.symbols = n;
    int fast_size = 1 << fast_bits;
    // Uncovered patterns decode as symbol 0 over the fast width.
    uint16_t filler = static_cast<uint16_t>((fast_bits << 10) | 0);
    for (int i = 0; i < fast_size; ++i) t.fast[i] = filler;
    for (int l = 0; l <= kMaxCodeLength + 1; ++l) {
        t.first[l] = 0;
        t.count[l] = 0;
        t.offset[l] = 0;
    }
    uint32_t next = 0; // next free code, aligned to 16 bits
    uint16_t used = 0;
    for (int l = 1; l <= kMaxCodeLength; ++l) {
        t.first[l] = next;
        t.offset[l] = used;
        uint32_t width = 1u << (16 - l);
        for (int s = 0; s < n; ++s) {
            if (len[s] != l) continue;
            if (next + width > 0x10000) continue; // over-full code space: no room left
            if (l <= fast_bits) {
                uint16_t e = static_cast<uint16_t>((l << 10) | s);
                uint32_t from = next >> (16 - fast_bits);
                uint32_t to = (next + width) >> (16 - fast_bits);
                for (uint32_t i = from; i < to; ++i) t.fast[i] = e;
            } else {
                t.fast[next >> (16 - fast_bits)] = HuffmanTable::kLong;
                t.sorted[used++] = static_cast<uint16_t>(s);
                ++t.count[l];
            }
            next += width;
        }
    }
}

void table_single(HuffmanTable& t, int symbol, int fast_bits) {
    if (fast_bits > 12) fast_bits = 12;
    t.fast_bits = fast_bits;
    int fast_size = 1 << fast_bits;
    uint16_t e = static_cast<uint16_t>(symbol & 0x3FF);
    for (int i = 0; i < fast_size; ++i) t.fast[i] = e;
    for (int l = 0; l <= kMaxCodeLength + 1; ++l) t.count[l] = 0;
}

} // namespace tolven::lzh
