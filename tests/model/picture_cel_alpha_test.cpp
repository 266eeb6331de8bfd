// The alpha plane of compressed cels: round trips through the test encoder (including a full
// dictionary that recycles codes and strings at the 100-value limit) and hand-assembled
// code streams.
#include <gtest/gtest.h>

#include "model/cel_codecs/alpha_plane.h"
#include "support/picture_cel_encoder.h"

namespace tolven {
namespace {

using test::BitWriter;
using test::Bytes;

struct Decoded {
    size_t written;
    std::vector<uint8_t> alpha;
};

// Decodes an alpha block into `count` pixels that start with alpha 0x77 (to see what was
// written) and returns the fourth bytes.
Decoded decode_alpha(const Bytes& block, size_t count) {
    Bytes px(count * 4, 0x77);
    size_t n = alpha_decode(px.data(), block.data(), block.size(), count);
    std::vector<uint8_t> alpha(count);
    for (size_t i = 0; i < count; ++i) alpha[i] = px[4 * i + 3];
    for (size_t i = 0; i < count; ++i) // colours are never touched
        EXPECT_TRUE(px[4 * i] == 0x77 && px[4 * i + 1] == 0x77 && px[4 * i + 2] == 0x77);
    return {n, alpha};
}

Bytes with_skip(const BitWriter& w) {
    Bytes block(w.bytes.size() + 2);
    block[0] = 0x12;
    block[1] = 0x34;
    for (size_t i = 0; i < w.bytes.size(); ++i) block[i + 2] = w.bytes[i];
    return block;
}

struct Plane {
    const char* name;
    std::vector<uint8_t> alpha;
};

std::vector<Plane> planes() {
    std::vector<Plane> out;
    uint32_t s = 7;
    auto rnd = [&] { return s = s * 1103515245u + 12345u, (s >> 16) & 0xFF; };
    out.push_back({"single", {42}});
    out.push_back({"opaque", std::vector<uint8_t>(100000, 255)});
    std::vector<uint8_t> shape;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            int dx = x - 80, dy = y - 60;
            int d = dx * dx + dy * dy;
            shape.push_back(d < 1600 ? 255 : d < 2000 ? static_cast<uint8_t>(2000 - d) / 2 : 0);
        }
    out.push_back({"shape", shape});
    std::vector<uint8_t> noise(60000);
    for (auto& v : noise) v = static_cast<uint8_t>(rnd());
    out.push_back({"noise", noise}); // fills the dictionary and keeps recycling codes
    std::vector<uint8_t> few(60000);
    for (auto& v : few) v = static_cast<uint8_t>(rnd() % 3 * 127);
    out.push_back({"few", few});
    std::vector<uint8_t> ramps;
    for (int i = 0; i < 40000; ++i) ramps.push_back(static_cast<uint8_t>(i % 257));
    out.push_back({"ramps", ramps});
    return out;
}

TEST(AlphaPlane, RoundTrips) {
    for (const Plane& p : planes()) {
        Decoded d = decode_alpha(test::alpha_block(p.alpha), p.alpha.size());
        EXPECT_EQ(d.written, p.alpha.size()) << p.name;
        EXPECT_TRUE(d.alpha == p.alpha) << p.name;
    }
}

TEST(AlphaPlane, FirstLiteral255AddsNothingToTheDictionary) {
    // 0 11111111: the literal 255. Then 1 0: string code 256 (width 1), which would be the
    // first learnt string; it is not there, so the plane ends after one value.
    BitWriter w;
    w.put("0 11111111 1 0");
    Decoded d = decode_alpha(with_skip(w), 4);
    EXPECT_EQ(d.written, 1u);
    EXPECT_EQ(d.alpha, (std::vector<uint8_t>{255, 0x77, 0x77, 0x77}));
}

TEST(AlphaPlane, SecondCodeTeachesThePreviousStringAndItsFirstValue) {
    // Literals 1 and 2 teach code 256 = "1 2"; code 256 (1 0) then writes 1 2 and teaches 257 =
    // "2 1" (previous string 2 + first value 1) and 258 = "2 1 2". With three strings known the
    // width is 2: code 258 is 1 10.
    BitWriter w;
    w.put("0 00000001  0 00000010  1 0  1 10");
    Decoded d = decode_alpha(with_skip(w), 7);
    EXPECT_EQ(d.written, 7u);
    EXPECT_EQ(d.alpha, (std::vector<uint8_t>{1, 2, 1, 2, 2, 1, 2}));
}

TEST(AlphaPlane, NeverWritesPastTheCount) {
    BitWriter w;
    w.put("0 00000001  0 00000010  1 0");
    Decoded d = decode_alpha(with_skip(w), 3); // the string 1 2 meets the end after its 1
    EXPECT_EQ(d.written, 3u);
    EXPECT_EQ(d.alpha, (std::vector<uint8_t>{1, 2, 1}));
}

TEST(AlphaPlane, StreamEndingEarlyKeepsWhatWasDecoded) {
    std::vector<uint8_t> alpha(500);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i * 7);
    Bytes block = test::alpha_block(alpha);
    block.resize(block.size() / 2);
    Decoded d = decode_alpha(block, alpha.size());
    EXPECT_GT(d.written, 0u);
    EXPECT_LT(d.written, alpha.size());
    for (size_t i = 0; i < d.written; ++i) EXPECT_EQ(d.alpha[i], alpha[i]) << i;
    for (size_t i = d.written; i < alpha.size(); ++i) EXPECT_EQ(d.alpha[i], 0x77) << i;
}

TEST(AlphaPlane, BlocksTooShortForTheSkippedBytes) {
    for (size_t n : {0u, 1u, 2u}) {
        Bytes block(n, 0);
        EXPECT_EQ(decode_alpha(block, 4).written, 0u) << n;
    }
}

TEST(AlphaPlane, CodeAboveTheLastLearntOneEndsThePlane) {
    // After three literals two strings are known (256, 257) and the width is 2; code 259 is
    // unknown.
    BitWriter w;
    w.put("0 00000001  0 00000010  0 00000011  1 11");
    Decoded d = decode_alpha(with_skip(w), 8);
    EXPECT_EQ(d.written, 3u);
}

// Strings stop growing at 100 values: a plane of one value is coded with strings that grow
// quickly until they reach 100 values, and from then on every code is a 100-value string.
// A decoder that learnt longer strings would no longer agree with the coder.
TEST(AlphaPlane, StringsStopAtOneHundredValues) {
    std::vector<uint8_t> alpha(20000, 9);
    Bytes codes = test::alpha_encode(alpha);
    EXPECT_GE(codes.size() * 8, 199u * 2); // at least 200 codes of two bits or more
    Decoded d = decode_alpha(test::alpha_block(alpha), alpha.size());
    EXPECT_EQ(d.written, alpha.size());
    EXPECT_TRUE(d.alpha == alpha);
}

} // namespace
} // namespace tolven
