// tolven-cli thumbnail: the size it fits, smooth reduction, whole files or none, real dolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "support/doll_files.h"
#include "support/render_png.h"

namespace tolven {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::PngImage;

const std::string kSample = std::string(TOLVEN_SOURCE_DIR) + "/data/sample/sample.cnf";

int thumbnail(const std::string& args) {
    int status = -1;
    test::run_capture(std::string("'") + TOLVEN_CLI + "' thumbnail " + args + " 2>/dev/null",
                      &status);
    return status;
}

// The folder holds nothing but the files named.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Thumbnail, FitsTheSizeKeepingProportions) {
    test::ScratchDir dir;
    const std::string out = dir.path + "/t.png";
    struct Case {
        const char* size;
        int32_t w, h;
    } cases[] = {
        {"", 256, 183},            // the default; 448 x 320 scaled by 256 / 448
        {"--size 100", 100, 71},   // 71.4 rounds down
        {"--size 128", 128, 91},   // 91.4
        {"--size 448", 448, 320},  // exactly the doll
        {"--size 1024", 448, 320}, // never enlarged
    };
    for (const Case& c : cases) {
        ASSERT_EQ(thumbnail("'" + kSample + "' '" + out + "' " + c.size), 0) << c.size;
        PngImage img;
        ASSERT_TRUE(test::png_read(out, img)) << c.size;
        EXPECT_EQ(img.width, c.w) << c.size;
        EXPECT_EQ(img.height, c.h) << c.size;
    }
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"t.png"}) << "no temporary file left";
}

TEST(Thumbnail, ReducesByAveragingNotBySkipping) {
    // Black and white columns one pixel wide: halved, every pixel is the grey between them;
    // dropping every other column would give black or white.
    test::ScratchDir dir;
    Bytes colours = {0, 0, 0, 0, 0, 0, 255, 255, 255};
    dir.write("p.kcf", test::kiss_palette(24, 3, 1, colours));
    Bytes px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px.push_back(x % 2 ? 2 : 1);
    dir.write("c.cel", test::kiss_cel(8, 16, 16, 0, 0, px));
    std::string cnf = dir.write("d.cnf", std::string("(16,16)\n%p.kcf\n#0 c.cel\n$0 0,0\n"));
    const std::string out = dir.path + "/t.png";
    ASSERT_EQ(thumbnail("'" + cnf + "' '" + out + "' --size 8"), 0);
    PngImage img;
    ASSERT_TRUE(test::png_read(out, img));
    ASSERT_EQ(img.width, 8);
    ASSERT_EQ(img.height, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_NEAR(img.at(x, y, 1), 128, 1) << x << "," << y;
}

TEST(Thumbnail, ACelOrAPaletteAlone) {
    test::ScratchDir dir;
    // Colours 1 and 2 of the folder's first palette file by name (b.kcf is not it).
    dir.write("a.kcf", test::kiss_palette(24, 3, 1, {10, 20, 30, 200, 0, 0, 0, 0, 250}));
    dir.write("b.kcf", test::kiss_palette(24, 3, 1, Bytes(9, 99)));
    const std::string cel =
        dir.write("c.cel", test::kiss_cel(8, 4, 2, 2, 1, {1, 1, 2, 2, 2, 2, 1, 1}));
    const std::string out = dir.path + "/t.png";
    ASSERT_EQ(thumbnail("'" + cel + "' '" + out + "'"), 0);
    PngImage img;
    ASSERT_TRUE(test::png_read(out, img));
    // The playfield of the cel at its offset: 6 x 3, the background colour 0 around it.
    ASSERT_EQ(img.width, 6);
    ASSERT_EQ(img.height, 3);
    EXPECT_EQ(img.rgb(0, 0), 0x0A141Eu);
    EXPECT_EQ(img.rgb(2, 1), 0xC80000u);
    EXPECT_EQ(img.rgb(4, 1), 0x0000FAu);
    EXPECT_EQ(img.rgb(5, 2), 0xC80000u);
    // A palette: its colours as squares, sixteen to a row, as wide as the size asked.
    const std::string kcf = dir.path + "/a.kcf";
    for (int size : {256, 64}) {
        ASSERT_EQ(thumbnail("'" + kcf + "' '" + out + "' --size " + std::to_string(size)), 0);
        ASSERT_TRUE(test::png_read(out, img));
        EXPECT_EQ(img.width, size);
        EXPECT_EQ(img.height, size / 16);
        EXPECT_EQ(img.rgb(0, 0), 0x0A141Eu);
        EXPECT_EQ(img.rgb(size / 16 + 1, 0), 0xC80000u);
        EXPECT_EQ(img.rgb(size / 8 + 1, 0), 0x0000FAu);
    }
    // A name no configuration line can hold is refused.
    const std::string spaced = dir.write("a b.cel", test::kiss_cel(8, 1, 1, 0, 0, {1}));
    fs::remove(out);
    EXPECT_EQ(thumbnail("'" + spaced + "' '" + out + "'"), 1);
    EXPECT_FALSE(fs::exists(out));
}

TEST(Thumbnail, FailureLeavesNoFile) {
    test::ScratchDir dir;
    struct Case {
        std::string args;
        int status;
    } cases[] = {
        {"'" + dir.path + "/absent.cnf' '" + dir.path + "/t.png'", 1},
        {"'" + dir.write("bad.lzh", std::string("not an archive")) + "' '" + dir.path + "/t.png'",
         1},
        {"'" + kSample + "' '" + dir.path + "/no/such/folder/t.png'", 1},
        {"'" + kSample + "' '" + dir.path + "/t.png' --size 0", 2},
        {"'" + kSample + "' '" + dir.path + "/t.png' --size x", 2},
        {"'" + kSample + "'", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thumbnail(c.args), c.status) << c.args;
        EXPECT_FALSE(fs::exists(dir.path + "/t.png")) << c.args;
    }
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"bad.lzh"});
}

TEST(Thumbnail, EveryRealDoll) {
    std::vector<std::string> archives;
    if (!test::dolls_dir().empty())
        for (const auto& e : fs::directory_iterator(test::dolls_dir()))
            if (e.path().extension() == ".lzh") archives.push_back(e.path().string());
    TOLVEN_SKIP_WITHOUT_DOLLS(archives);
    test::ScratchDir dir;
    for (const std::string& a : archives) {
        const std::string full = dir.path + "/full.png", small = dir.path + "/small.png";
        int status = -1;
        test::run_capture(std::string("'") + TOLVEN_CLI + "' render '" + a + "' -o '" + full +
                              "' 2>/dev/null",
                          &status);
        ASSERT_EQ(thumbnail("'" + a + "' '" + small + "'"), 0) << a;
        PngImage big, img;
        ASSERT_TRUE(test::png_read(full, big)) << a;
        ASSERT_TRUE(test::png_read(small, img)) << a;
        // Every doll here is larger than 256 pixels across.
        EXPECT_EQ(std::max(img.width, img.height), 256) << a;
        const double want =
            double(std::min(big.width, big.height)) * 256 / std::max(big.width, big.height);
        EXPECT_EQ(std::min(img.width, img.height), std::lround(want)) << a;
    }
}

} // namespace
} // namespace tolven
