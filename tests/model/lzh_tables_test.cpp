// Decoding tables: the fixed position code tables and tables built from damaged lengths.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "model/lzh/bits.h"
#include "model/lzh/huffman_table.h"
#include "model/lzh/lh3.h"
#include "support/doll_files.h"

namespace tolven::lzh {
namespace {

TEST(LzhTables, FixedPositionTablesAreCompleteCodes) {
    // Table 0 (-lh1-): 64 symbols; table 1 (-lh3-): 128 symbols.
    struct Case {
        int which, n;
        std::vector<int> per_length; // symbols of length 1, 2, 3, ...
    } cases[] = {
        {0, 64, {0, 0, 1, 3, 8, 12, 24, 16}},
        {1, 128, {0, 1, 0, 2, 3, 7, 18, 47, 50}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> len(static_cast<size_t>(c.n));
        fixed_position_lengths(c.which, c.n, len.data());
        std::vector<int> count(c.per_length.size(), 0);
        double kraft = 0;
        for (uint8_t l : len) {
            ASSERT_GE(l, 1);
            ASSERT_LE(static_cast<size_t>(l), count.size());
            ++count[l - 1];
            kraft += 1.0 / (1 << l);
        }
        EXPECT_EQ(count, c.per_length) << "table " << c.which;
        EXPECT_DOUBLE_EQ(kraft, 1.0);
    }
}

// Decodes every 16-bit pattern in turn from a file of those patterns.
std::vector<int> decode_patterns(const HuffmanTable& t, int count) {
    test::ScratchDir dir;
    test::Bytes bytes;
    for (int i = 0; i < count; ++i) {
        uint32_t v = static_cast<uint32_t>(i) * 40503u;
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
    }
    std::string path = dir.write("bits", bytes);
    FILE* f = std::fopen(path.c_str(), "rb");
    static ByteSource src;
    source_start(src, f, 0);
    BitReader b;
    bits_start(b, src);
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(table_decode(t, b));
    std::fclose(f);
    return out;
}

TEST(LzhTables, DamagedLengthsStillDecodeToValidSymbols) {
    static HuffmanTable t;
    struct Case {
        const char* what;
        std::vector<uint8_t> len;
    } cases[] = {
        {"over-full", std::vector<uint8_t>(510, 1)},
        {"one short code only", {1}},
        {"only long codes", std::vector<uint8_t>(40, 16)},
        {"lengths above 16", std::vector<uint8_t>(19, 20)},
        {"no codes", std::vector<uint8_t>(19, 0)},
    };
    for (const Case& c : cases) {
        for (int fast : {8, 12}) {
            table_build(t, static_cast<int>(c.len.size()), c.len.data(), fast);
            for (int s : decode_patterns(t, 2000)) {
                ASSERT_GE(s, 0) << c.what;
                ASSERT_LT(s, static_cast<int>(c.len.size())) << c.what;
            }
        }
    }
    table_single(t, 7, 8);
    for (int s : decode_patterns(t, 10)) EXPECT_EQ(s, 7);
}

} // namespace
} // namespace tolven::lzh
