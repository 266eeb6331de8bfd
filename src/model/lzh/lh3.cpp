#include "model/lzh/lh3.h"

#include <cstring>

namespace tolven::lzh {

namespace {

// First code length, then the symbol numbers at which the length grows by one.
const int kFixedTables[2][10] = {
    {3, 0x01, 0x04, 0x0c, 0x18, 0x30, -1},
    {2, 0x01, 0x01, 0x03, 0x06, 0x0D, 0x1F, 0x4E, -1},
};

} // namespace

void fixed_position_lengths(int which, int n, uint8_t* len) {
    const int* tbl = kFixedTables[which];
    int j = *tbl++;
    for (int i = 0; i < n; ++i) {
        while (*tbl == i) {
            ++j;
            ++tbl;
        }
        len[i] = static_cast<uint8_t>(j);
    }
}

void lh3_start(Lh3Huffman& h) {
    h.block_left = 0;
    std::memset(h.char_len, 0, sizeof h.char_len);
    std::memset(h.pos_len, 0, sizeof h.pos_len);
    table_single(h.chars, 0, 12);
    table_single(h.pos, 0, 8);
}

void lh3_read_block(Lh3Huffman& h, BitReader& b) {
    h.block_left = static_cast<uint16_t>(bits_get(b, 16));

    bool single = false;
    for (int i = 0; i < kLh3CharSymbols;) {
        h.char_len[i] = bits_get(b, 1) ? static_cast<uint8_t>(bits_get(b, 4) + 1) : 0;
        if (++i == 3 && h.char_len[0] == 1 && h.char_len[1] == 1 && h.char_len[2] == 1) {
            int c = static_cast<int>(bits_get(b, 9));
            std::memset(h.char_len, 0, sizeof h.char_len);
            table_single(h.chars, c < kLh3CharSymbols ? c : 0, 12);
            single = true;
            break;
        }
    }
    if (!single) table_build(h.chars, kLh3CharSymbols, h.char_len, 12);

    if (bits_get(b, 1)) {
        single = false;
        for (int i = 0; i < kLh3PositionSymbols;) {
            h.pos_len[i] = static_cast<uint8_t>(bits_get(b, 4));
            if (++i == 3 && h.pos_len[0] == 1 && h.pos_len[1] == 1 && h.pos_len[2] == 1) {
                int c = static_cast<int>(bits_get(b, 7));
                std::memset(h.pos_len, 0, sizeof h.pos_len);
                table_single(h.pos, c, 8);
                single = true;
                break;
            }
        }
        if (!single) table_build(h.pos, kLh3PositionSymbols, h.pos_len, 8);
    } else {
        fixed_position_lengths(1, kLh3PositionSymbols, h.pos_len);
        table_build(h.pos, kLh3PositionSymbols, h.pos_len, 8);
    }
}

} // namespace tolven::lzh
