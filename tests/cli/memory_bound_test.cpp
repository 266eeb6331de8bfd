// A few bytes that claim a huge picture cost nothing: under the address-space limit a file
// manager gives its thumbnailer, every such file ends in a message and status 1 (or a doll
// without the bad cel), never in an abort, and leaves no temporary folder behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "support/doll_files.h"
#include "support/lzh_writer.h"
#include "support/process.h"
#include "support/run_measured.h"

namespace tolven {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

void put_le16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put_le32(Bytes& b, uint32_t v) {
    put_le16(b, v & 0xFFFF);
    put_le16(b, v >> 16);
}
void put_be16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void put_be32(Bytes& b, uint32_t v) {
    put_be16(b, v >> 16);
    put_be16(b, v & 0xFFFF);
}
void put(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

Bytes text_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

constexpr uint32_t kHuge = 16384;

// A GIF whose screen claims 16384 x 16384, with two bytes of image data for a frame of
// `frame` x `frame` pixels whose corner is at `at`, `at`.
Bytes huge_gif(uint32_t frame, uint32_t at) {
    Bytes b;
    put(b, "GIF89a");
    put_le16(b, kHuge);
    put_le16(b, kHuge);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, ','});
    put_le16(b, at);
    put_le16(b, at);
    put_le16(b, frame);
    put_le16(b, frame);
    b.insert(b.end(), {0, 2, 2, 0x44, 0x01, 0, ';'});
    return b;
}

// A 24-bit BMP header for 16384 x 16384 and no pixel data.
Bytes huge_bmp() {
    Bytes b;
    put(b, "BM");
    put_le32(b, 54);
    put_le32(b, 0);
    put_le32(b, 54);
    put_le32(b, 40);
    put_le32(b, kHuge);
    put_le32(b, kHuge);
    put_le16(b, 1);
    put_le16(b, 24);
    for (int i = 0; i < 6; ++i) put_le32(b, 0);
    return b;
}

void png_chunk(Bytes& b, const char* type, const Bytes& data) {
    put_be32(b, uint32_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    b.insert(b.end(), body.begin(), body.end());
    put_be32(b, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A 16384 x 16384 RGBA PNG whose image data is a dozen bytes.
Bytes huge_png() {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put_be32(ihdr, kHuge);
    put_be32(ihdr, kHuge);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    png_chunk(b, "IHDR", ihdr);
    Bytes raw(10, 0), z(64);
    uLongf n = z.size();
    compress(z.data(), &n, raw.data(), raw.size());
    z.resize(n);
    png_chunk(b, "IDAT", z);
    png_chunk(b, "IEND", {});
    return b;
}

// A Photoshop file of a 16384 x 16384 canvas, or of a small canvas with one layer claiming
// 16384 x 16384 whose channel holds no data.
Bytes huge_psd(bool huge_canvas) {
    Bytes b;
    put(b, "8BPS");
    put_be16(b, 1);
    b.insert(b.end(), 6, 0);
    put_be16(b, 3);
    put_be32(b, huge_canvas ? kHuge : 64);
    put_be32(b, huge_canvas ? kHuge : 64);
    put_be16(b, 8);
    put_be16(b, 3);
    put_be32(b, 0); // colour mode data
    put_be32(b, 0); // resources
    Bytes layer;
    put_be16(layer, 1); // one layer
    for (uint32_t v : {0u, 0u, kHuge, kHuge}) put_be32(layer, v);
    put_be16(layer, 1);
    put_be16(layer, 0); // red
    put_be32(layer, 2); // the compression field only
    put(layer, "8BIMnorm");
    layer.insert(layer.end(), {255, 0, 0, 0});
    put_be32(layer, 12);
    put_be32(layer, 0);
    put_be32(layer, 0);
    layer.insert(layer.end(), {3, 'a', 'b', 'c'});
    put_be16(layer, 0); // the channel's compression: raw, and no bytes
    put_be32(b, uint32_t(layer.size() + 4));
    put_be32(b, uint32_t(layer.size()));
    b.insert(b.end(), layer.begin(), layer.end());
    return b;
}

// The sanitizers reserve terabytes of address space for their shadow, so their builds run
// without the address-space limit (the peak resident size still tells).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct LimitedRun {
    int status;
    std::string output;
    int64_t peak_kib;
    size_t folders_left;
};

// tolven-cli under a 1 GiB address space with its own temporary folder parent.
LimitedRun run_limited(const std::string& args) {
    test::ScratchDir tmp;
    test::Measured m = test::run_measured("env TMPDIR='" + tmp.path + "' " +
                                          (kSanitized ? "" : "prlimit --as=1073741824 ") + "'" +
                                          TOLVEN_CLI + "' " + args + " 2>&1");
    return {m.status, m.output, m.peak_kib, test::names_with_prefix(tmp.path, "tolven-").size()};
}

TEST(MemoryBound, HugeClaimsWithoutDataCostNothing) {
    test::ScratchDir dir;
    const std::string out = dir.path + "/t.png";
    // A doll in an archive whose cel header claims 16384 x 16384 with no pixels behind it.
    Bytes cel = test::kiss_cel(8, 1, 1, 0, 0, {1});
    cel[8] = cel[10] = 0x00;
    cel[9] = cel[11] = 0x40;
    test::LzhMember cnf_member, cel_member;
    cnf_member.name = "d.cnf";
    cnf_member.data = text_bytes("(64,48)\n#0 big.cel\n");
    cel_member.name = "big.cel";
    cel_member.data = cel;
    dir.write("cel.lzh", test::lzh_archive({cnf_member, cel_member}));
    dir.write("a.gif", huge_gif(kHuge, 0));
    // A pixel in the far corner of the huge screen: the picture is that pixel, not the screen
    // (which the cutter would have searched pixel by pixel).
    dir.write("corner.gif", huge_gif(1, kHuge - 1));
    dir.write("a.bmp", huge_bmp());
    dir.write("a.png", huge_png());
    dir.write("canvas.psd", huge_psd(true));
    dir.write("layer.psd", huge_psd(false));
    const struct {
        const char* file;
        int status; // the picture files cannot be used; the doll loads without its cel
    } cases[] = {
        {"cel.lzh", 0}, {"a.gif", 1},      {"corner.gif", 0}, {"a.bmp", 1},
        {"a.png", 1},   {"canvas.psd", 1}, {"layer.psd", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LimitedRun r = run_limited("thumbnail '" + dir.path + "/" + c.file + "' '" + out + "'");
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_LT(r.peak_kib, (kSanitized ? 160 : 64) * 1024)
            << "a claim without data was paid for";
        EXPECT_EQ(r.folders_left, 0u);
    }
    // The rejected cel left the playfield as the configuration gave it.
    int status = -1;
    std::string json = test::run_capture(std::string("'") + TOLVEN_CLI + "' dump --json '" +
                                             dir.path + "/cel.lzh' 2>/dev/null",
                                         &status);
    EXPECT_NE(json.find("\"map\":{\"width\":64,\"height\":48,"), std::string::npos) << json;
}

TEST(MemoryBound, AHonestHugePlayfieldStaysUnderTheCap) {
    // 16384 x 16384 in 24-bit form is 805 MB: within the budget, and the thumbnail is drawn
    // from it row by row instead of from a copy. Memory is what is judged: a slow machine or
    // a sanitizer build may need more than the default ten seconds, so the limit is far off.
    test::ScratchDir dir;
    dir.write("p.kcf", test::kiss_palette(24, 2, 1, Bytes(6, 9)));
    dir.write("c.cel", test::kiss_cel(32, 1, 1, 0, 0, {1, 2, 3, 255}));
    std::string cnf = dir.write("d.cnf", std::string("(16384,16384)\n%p.kcf\n#0 c.cel\n$0 0,0\n"));
    test::Measured m = test::run_measured(std::string("'") + TOLVEN_CLI + "' thumbnail '" + cnf +
                                          "' '" + dir.path + "/t.png' --time-limit 600 2>&1");
    EXPECT_EQ(m.status, 0) << m.output;
    EXPECT_LT(m.peak_kib, 1200 * 1024);
    EXPECT_TRUE(fs::exists(dir.path + "/t.png"));
}

TEST(MemoryBound, TheThumbnailStopsAtItsTimeLimit) {
    // A large playfield takes longer than a millisecond to draw: the run ends with status 1,
    // without the picture, a partial file or its temporary folder.
    test::ScratchDir dir;
    std::string cnf = dir.write("d.cnf", std::string("(12000,12000)\n"));
    LimitedRun r =
        run_limited("thumbnail '" + cnf + "' '" + dir.path + "/t.png' --time-limit 0.001");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("longer than"), std::string::npos) << r.output;
    EXPECT_EQ(r.folders_left, 0u);
    EXPECT_EQ(test::names_with_prefix(dir.path, "t.png").size(), 0u);
}

} // namespace
} // namespace tolven
