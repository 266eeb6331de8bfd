#include "model/lzh/static_huffman.h"

#include <cstring>

namespace tolven::lzh {

namespace {

constexpr int kCharCountBits = 9;
constexpr int kLengthCountBits = 5;

// Reads the lengths of the length-code or position alphabet: a count, then per symbol a
// 3-bit length with unary extension for 7 and more; after `special` entries a 2-bit run of
// zeros. A count of 0 means one symbol and no lengths.
void read_pt_len(StaticHuffman& h, BitReader& b, int nn, int nbit, int special) {
    int n = static_cast<int>(bits_get(b, nbit));
    if (n == 0) {
        int c = static_cast<int>(bits_get(b, nbit));
        std::memset(h.pt_len, 0, sizeof h.pt_len);
        table_single(h.pt, c < nn ? c : 0, 8);
        return;
    }
    if (n > nn) n = nn;
    int i = 0;
    while (i < n) {
        unsigned v = bits_peek16(b);
        int c = static_cast<int>(v >> 13);
        if (c == 7) {
            unsigned mask = 1u << 12;
            while (mask & v) {
                mask >>= 1;
                ++c;
            }
        }
        bits_skip(b, c < 7 ? 3 : c - 3);
        h.pt_len[i++] = static_cast<uint8_t>(c);
        if (i == special) {
            int zeros = static_cast<int>(bits_get(b, 2));
            while (zeros-- > 0 && i < nn) h.pt_len[i++] = 0;
        }
    }
    while (i < nn) h.pt_len[i++] = 0;
    table_build(h.pt, nn, h.pt_len, 8);
}

// Reads the character/length lengths, coded with the length-code table just read.
void read_c_len(StaticHuffman& h, BitReader& b) {
    int n = static_cast<int>(bits_get(b, kCharCountBits));
    if (n == 0) {
        int c = static_cast<int>(bits_get(b, kCharCountBits));
        std::memset(h.char_len, 0, sizeof h.char_len);
        table_single(h.chars, c < kCharSymbols ? c : 0, 12);
        return;
    }
    if (n > kCharSymbols) n = kCharSymbols;
    int i = 0;
    while (i < n) {
        int c = table_decode(h.pt, b);
        if (c <= 2) {
            int zeros = c == 0   ? 1
                        : c == 1 ? static_cast<int>(bits_get(b, 4)) + 3
                                 : static_cast<int>(bits_get(b, kCharCountBits)) + 20;
            while (zeros-- > 0 && i < kCharSymbols) h.char_len[i++] = 0;
        } else {
            h.char_len[i++] = static_cast<uint8_t>(c - 2);
        }
    }
    while (i < kCharSymbols) h.char_len[i++] = 0;
    table_build(h.chars, kCharSymbols, h.char_len, 12);
}

} // namespace

void static_start(StaticHuffman& h, int position_symbols, int position_count_bits) {
    h.position_symbols = position_symbols;
    h.position_count_bits = position_count_bits;
    h.block_left = 0;
    std::memset(h.char_len, 0, sizeof h.char_len);
    std::memset(h.pt_len, 0, sizeof h.pt_len);
    table_single(h.chars, 0, 12);
    table_single(h.pt, 0, 8);
}

void static_read_block(StaticHuffman& h, BitReader& b) {
    h.block_left = static_cast<uint16_t>(bits_get(b, 16));
    read_pt_len(h, b, kLengthSymbols, kLengthCountBits, 3);
    read_c_len(h, b);
    read_pt_len(h, b, h.position_symbols, h.position_count_bits, -1);
}

} // namespace tolven::lzh
