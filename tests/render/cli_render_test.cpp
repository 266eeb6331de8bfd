// tolven-cli render and cel end to end, on the sample doll and on small dolls written here.
#include <gtest/gtest.h>

#include <fstream>

#include "render/gamma.h"
#include "support/doll_files.h"
#include "support/render_png.h"

using namespace tolven;
using namespace tolven::test;

namespace {

const std::string kSample = std::string(TOLVEN_SOURCE_DIR) + "/data/sample/sample.cnf";

// Runs tolven-cli with the arguments and returns its exit status.
int cli(const std::string& args) {
    int status = -1;
    run_capture(std::string("'") + TOLVEN_CLI + "' " + args + " 2>&1", &status);
    return status;
}

struct CliRender : ::testing::Test {
    ScratchDir dir;
    std::string out() const { return dir.path + "/out.png"; }
    PngImage render(const std::string& args) {
        PngImage img;
        EXPECT_EQ(cli("render '" + kSample + "' " + args + " -o '" + out() + "'"), 0) << args;
        EXPECT_TRUE(png_read(out(), img)) << args;
        return img;
    }
};

// Colours of the sample doll's palette (group 0 unless said).
constexpr uint32_t kSky = 0xC8E6FA;         // colour 0 (200, 230, 250): the background
constexpr uint32_t kFloor = 0xAAD296;       // (170, 210, 150)
constexpr uint32_t kHatBand = 0xC8503C;     // (200, 80, 60)
constexpr uint32_t kHairDusk = 0x64321E;    // group 1 (100, 50, 30)
constexpr uint32_t kHatBandDusk = 0x963C32; // group 1 (150, 60, 50)

TEST_F(CliRender, SampleDollAtFullSize) {
    PngImage img = render("");
    ASSERT_EQ(img.width, 448);
    ASSERT_EQ(img.height, 320);
    EXPECT_EQ(img.rgb(5, 5), kSky);
    EXPECT_EQ(img.rgb(10, 300), kFloor);
    EXPECT_EQ(img.rgb(224, 48), kHatBand); // the hat is in front of the hair
}

TEST_F(CliRender, SetsAndGroups) {
    PngImage dusk = render("--set 2");
    EXPECT_EQ(dusk.rgb(224, 48), kHairDusk); // no hat in set 2, group 1
    PngImage grouped = render("--group 1");
    EXPECT_EQ(grouped.rgb(224, 48), kHatBandDusk);
}

TEST_F(CliRender, ZoomUsesTheNearestNeighbourScaler) {
    PngImage full = render("");
    struct Case {
        const char* zoom;
        int32_t w, h;
    } cases[] = {{"2", 224, 160}, {"3", 336, 240}, {"8", 896, 640}, {"16", 1792, 1280}};
    for (const Case& k : cases) {
        PngImage z = render(std::string("--zoom ") + k.zoom);
        ASSERT_EQ(z.width, k.w) << k.zoom;
        ASSERT_EQ(z.height, k.h) << k.zoom;
        // Every window pixel shows image pixel (floor(i x 448 / w), floor(j x 320 / h)).
        for (int32_t j = 0; j < z.height; j += 7)
            for (int32_t i = 0; i < z.width; i += 5)
                ASSERT_EQ(z.rgb(i, j), full.rgb(i * 448 / k.w, j * 320 / k.h))
                    << "zoom " << k.zoom << " at " << i << "," << j;
    }
}

TEST_F(CliRender, GammaAppliesTheCurveToEveryPixel) {
    PngImage plain = render("");
    const uint8_t* gamma_table = gamma_curve();
    // 256 colours: gamma acts through the palette, once on every colour.
    PngImage g = render("--gamma --mode 256");
    for (int32_t y = 0; y < 320; y += 9)
        for (int32_t x = 0; x < 448; x += 7)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(g.at(x, y, k), gamma_table[plain.at(x, y, k)]) << x << "," << y;
    // True Color: every painted pixel passes the curve; the background colour had passed it
    // once already when it was taken from the palette, so it shows the curve twice.
    PngImage t = render("--gamma --mode true");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t.at(224, 48, k), gamma_table[plain.at(224, 48, k)]);
        EXPECT_EQ(t.at(10, 300, k), gamma_table[plain.at(10, 300, k)]);
        EXPECT_EQ(t.at(5, 5, k), gamma_table[gamma_table[plain.at(5, 5, k)]]);
    }
}

TEST_F(CliRender, ModesAndFamilies) {
    PngImage base = render("");
    EXPECT_EQ(render("--mode true").pixels, base.pixels);
    EXPECT_EQ(render("--mode true --plain").pixels, base.pixels);
    EXPECT_EQ(render("--plain").pixels, base.pixels);
    // Half transparency: the shoes (fix 0) are drawn at opacity 128 over the floor.
    PngImage half = render("--mode half");
    EXPECT_EQ(base.rgb(184, 294), 0x503228u);
    uint32_t r = (80 * 128 + 170 * 127) >> 8, g = (50 * 128 + 210 * 127) >> 8,
             b = (40 * 128 + 150 * 127) >> 8;
    EXPECT_EQ(half.rgb(184, 294), r << 16 | g << 8 | b);
    EXPECT_EQ(half.rgb(224, 48), kHatBand); // fixed objects stay opaque
}

TEST_F(CliRender, BadArgumentsAreRefused) {
    for (const char* args :
         {"", "--zoom 5", "--zoom x", "--set 10", "--group -1", "--mode grey", "--frobnicate"}) {
        std::string cmd = "render '" + kSample + "' " + args;
        if (*args) cmd += " -o '" + out() + "'";
        EXPECT_EQ(cli(cmd), 2) << args;
    }
    EXPECT_EQ(cli("render '" + dir.path + "/missing.cnf' -o '" + out() + "'"), 2);
    EXPECT_EQ(cli("render '" + kSample + "' -o '" + dir.path + "/no/such/dir/x.png'"), 2);
}

// The cel file's width and height from its KiSS header.
std::pair<int32_t, int32_t> cel_size(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    uint8_t h[12] = {};
    f.read(reinterpret_cast<char*>(h), sizeof h);
    return {h[8] | h[9] << 8, h[10] | h[11] << 8};
}

TEST_F(CliRender, CelIsPulledOutWhole) {
    std::string hat = std::string(TOLVEN_SOURCE_DIR) + "/data/sample/hat.cel";
    auto [w, h] = cel_size(hat);
    ASSERT_EQ(cli("cel '" + kSample + "' HAT.CEL -o '" + out() + "'"), 0);
    PngImage img;
    ASSERT_TRUE(png_read(out(), img));
    EXPECT_EQ(img.channels, 4);
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    EXPECT_EQ(img.at(0, 0, 3), 0); // the corner is outside the hat: transparent
    // The hat band, counted by its colour, takes the other colour in group 1.
    int band = 0;
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x)
            if (img.at(x, y, 3) == 255 && img.rgb(x, y) == kHatBand) ++band;
    EXPECT_GT(band, 100);
    ASSERT_EQ(cli("cel '" + kSample + "' hat.cel --group 1 -o '" + out() + "'"), 0);
    PngImage dusk;
    ASSERT_TRUE(png_read(out(), dusk));
    int band_dusk = 0;
    for (int32_t y = 0; y < dusk.height; ++y)
        for (int32_t x = 0; x < dusk.width; ++x)
            if (dusk.rgb(x, y) == kHatBandDusk) ++band_dusk;
    EXPECT_EQ(band_dusk, band);
    EXPECT_EQ(cli("cel '" + kSample + "' nothere.cel -o '" + out() + "'"), 2);
    EXPECT_EQ(cli("cel '" + kSample + "' hat.cel"), 2);
}

// A small doll written here: one 32-bit cel (untrimmed border, translucent pixels) over an
// 8-bit cel. True Color is chosen for it.
TEST_F(CliRender, ThirtyTwoBitCelEndToEnd) {
    Bytes pal = kiss_palette(24, 2, 1, {9, 9, 9, 0, 200, 0});
    // 4 x 2 argb: a transparent border column, then red opaque, red half, blue opaque.
    Bytes argb = {0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 128, 255, 0, 0, 255,
                  0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 128, 255, 0, 0, 255};
    dir.write("a.cel", kiss_cel(32, 4, 2, 0, 0, argb));
    dir.write("b.cel", kiss_cel(8, 8, 4, 0, 0, Bytes(32, 1)));
    dir.write("p.kcf", pal);
    dir.write("t.cnf", std::string("(8,4)\r\n%p.kcf\r\n#0 a.cel\r\n#1 b.cel\r\n$0 2,1 0,0\r\n"));
    ASSERT_EQ(cli("render '" + dir.path + "/t.cnf' -o '" + out() + "'"), 0);
    PngImage img;
    ASSERT_TRUE(png_read(out(), img));
    ASSERT_EQ(img.width, 8);
    EXPECT_EQ(img.rgb(0, 0), 0x00C800u); // the 8-bit cel, colour 1
    EXPECT_EQ(img.rgb(2, 1), 0x00C800u); // the 32-bit cel's transparent column
    EXPECT_EQ(img.rgb(3, 1), 0xFF0000u); // red, opaque
    uint32_t half_r = (255 * 128) >> 8, half_g = (200 * 127) >> 8;
    EXPECT_EQ(img.rgb(4, 2), half_r << 16 | half_g << 8);
    EXPECT_EQ(img.rgb(5, 2), 0x0000FFu);
    // In 256 colours the 32-bit cel takes the nearest palette colours (index 1 here).
    ASSERT_EQ(cli("render '" + dir.path + "/t.cnf' --mode 256 -o '" + out() + "'"), 0);
    ASSERT_TRUE(png_read(out(), img));
    EXPECT_EQ(img.rgb(3, 1), 0x00C800u);
    EXPECT_EQ(img.rgb(2, 1), 0x00C800u);

    ASSERT_EQ(cli("cel '" + dir.path + "/t.cnf' a.cel -o '" + out() + "'"), 0);
    ASSERT_TRUE(png_read(out(), img));
    ASSERT_EQ(img.width, 4);
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(img.at(0, 0, 3), 0);
    EXPECT_EQ(img.rgb(1, 0), 0xFF0000u);
    EXPECT_EQ(img.at(2, 0, 3), 128);
    EXPECT_EQ(img.rgb(3, 1), 0x0000FFu);
}

} // namespace

namespace {

// A picture that could not be held is refused with a message, not attempted.
TEST_F(CliRender, HugePictureIsRefused) {
    dir.write("p.kcf", kiss_palette(24, 2, 1, {9, 9, 9, 0, 200, 0}));
    dir.write("a.cel", kiss_cel(8, 2, 2, 0, 0, Bytes(4, 1)));
    dir.write("t.cnf", std::string("(1000,1000)\r\n%p.kcf\r\n#0 a.cel\r\n$0 0,0\r\n"));
    std::string base = "render '" + dir.path + "/t.cnf' -o '" + out() + "'";
    EXPECT_EQ(cli(base + " --zoom 64"), 2);
    EXPECT_FALSE(std::ifstream(out()).good());
    EXPECT_EQ(cli(base + " --zoom 8"), 0);
}

} // namespace
