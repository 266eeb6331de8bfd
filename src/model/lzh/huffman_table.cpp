#include "model/lzh/huffman_table.h"

namespace tolven::lzh {

void table_build(HuffmanTable& t, int n, const uint8_t* len, int fast_bits) {
    if (n > kMaxSymbols) n = kMaxSymbols;
    if (fast_bits > 12) fast_bits = 12;
    t.fast_bits = fast_bits;
    t.symbols = n;
    int fast_size = 1 << fast_bits;
    for (int l = 0; l <= kMaxCodeLength + 1; ++l) {
        t.first[l] = 0;
        t.count[l] = 0;
        t.offset[l] = 0;
    }
    // One counting pass, then one pass that gives every symbol its code: codes are assigned
    // shortest first and in symbol order within a length, so the codes of length l start
    // where those of length l - 1 ended, and only the first symbols of a length that still
    // fit in the 16-bit code space get one.
    uint16_t wanted[kMaxCodeLength + 1] = {};
    for (int s = 0; s < n; ++s)
        if (len[s] >= 1 && len[s] <= kMaxCodeLength) ++wanted[len[s]];
    uint32_t next = 0; // first code of the length, aligned to 16 bits
    uint16_t used = 0; // long codes placed before the length
    for (int l = 1; l <= kMaxCodeLength; ++l) {
        t.first[l] = next;
        t.offset[l] = used;
        uint32_t room = (0x10000 - next) >> (16 - l);
        uint16_t fit = static_cast<uint16_t>(wanted[l] < room ? wanted[l] : room);
        if (l > fast_bits) {
            t.count[l] = fit;
            used = static_cast<uint16_t>(used + fit);
        }
        wanted[l] = fit;
        next += uint32_t(fit) << (16 - l);
    }
    // Uncovered patterns (an incomplete code) decode as symbol 0 over the fast width; a
    // complete code covers every entry itself.
    if (next < 0x10000) {
        uint16_t filler = static_cast<uint16_t>((fast_bits << 10) | 0);
        for (int i = 0; i < fast_size; ++i) t.fast[i] = filler;
    }
    uint16_t given[kMaxCodeLength + 1] = {};
    for (int s = 0; s < n; ++s) {
        int l = len[s];
        if (l < 1 || l > kMaxCodeLength || given[l] == wanted[l]) continue;
        uint32_t code = t.first[l] + (uint32_t(given[l]) << (16 - l));
        if (l <= fast_bits) {
            uint16_t e = static_cast<uint16_t>((l << 10) | s);
            uint32_t from = code >> (16 - fast_bits);
            uint32_t to = (code + (1u << (16 - l))) >> (16 - fast_bits);
            for (uint32_t i = from; i < to; ++i) t.fast[i] = e;
        } else {
            t.fast[code >> (16 - fast_bits)] = HuffmanTable::kLong;
            t.sorted[t.offset[l] + given[l]] = static_cast<uint16_t>(s);
        }
        ++given[l];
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
