// Every picture doll shows the picture it was made from: tolven-cli render against the
// source image (the frames, markers and colour maps left out), pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "import_fixture.h"
#include "support/picture_encoders.h"
#include "support/render_png.h"

namespace tolven {
namespace {

using test::Bytes;
using test::PngImage;

PngImage render(const std::string& picture, const test::ScratchDir& out) {
    std::string png = out.path + "/render.png";
    int status = -1;
    test::run_capture(std::string(TOLVEN_CLI) + " render '" + picture + "' -o '" + png + "' 2>&1",
                      &status);
    EXPECT_EQ(status, 0) << picture;
    PngImage img;
    EXPECT_TRUE(test::png_read(png, img)) << picture;
    return img;
}

int channel_diff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(int(a >> s & 255) - int(b >> s & 255)));
    return d;
}

// The render matches `want` (w x h colours) at the top-left and shows `background` beyond.
void expect_render(const PngImage& got, int32_t w, int32_t h,
                   const std::function<uint32_t(int32_t, int32_t)>& want, uint32_t background,
                   int tolerance, const std::string& what) {
    ASSERT_GE(got.width, w) << what;
    ASSERT_GE(got.height, h) << what;
    int bad = 0;
    for (int32_t y = 0; y < got.height && bad < 5; ++y)
        for (int32_t x = 0; x < got.width && bad < 5; ++x) {
            uint32_t expect = x < w && y < h ? want(x, y) : background;
            if (channel_diff(got.rgb(x, y), expect) > tolerance) {
                ++bad;
                ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex
                              << got.rgb(x, y) << " instead of " << expect;
            }
        }
}

TEST(Render, PictureDollsShowTheirSources) {
    struct Case {
        const char* picture;
        const char* source;
        int tolerance; // blending of partial alpha may round differently
        // A configuration cannot say "multiply": a saved multiply layer is drawn normally.
        bool multiply = false;
    } cases[] = {
        {"frameless.bmp", "frameless.src.png", 0},
        {"two_parts.bmp", "two_parts.src.png", 0},
        {"fixed.bmp", "fixed.src.png", 0},
        {"twin.bmp", "twin.src.png", 0},
        {"rgb24.bmp", "rgb24.src.png", 0},
        {"indexed.png", "indexed.src.png", 0},
        {"rgb.png", "rgb.png", 0},
        {"rgba.png", "rgba.src.png", 2},
        {"transparent.gif", "transparent.src.png", 0},
        {"layers.psd", "layers.src.png", 2, true},
    };
    for (const Case& c : cases) {
        test::ScratchDir out;
        PngImage src;
        ASSERT_TRUE(test::png_read(test::picture_fixture(c.source), src)) << c.source;
        PngImage got = render(test::picture_fixture(c.picture), out);
        expect_render(
            got, src.width, src.height, [&](int32_t x, int32_t y) { return src.rgb(x, y); },
            src.rgb(0, 0), c.tolerance, c.picture);
        // Saved (configuration generated, cels and palette written) and opened again: the
        // same picture.
        test::ScratchDir saved;
        int status = -1;
        std::string log = test::run_capture(std::string(TOLVEN_CLI) + " edit '" +
                                                test::picture_fixture(c.picture) + "' '" +
                                                saved.path + "/doll' 2>&1",
                                            &status);
        ASSERT_EQ(status, 0) << c.picture << ": " << log;
        test::ScratchDir out2;
        PngImage again = render(saved.path + "/doll", out2);
        EXPECT_EQ(again.width, got.width) << c.picture;
        EXPECT_EQ(again.height, got.height) << c.picture;
        // Without multiply the renders are the same; with it, outside the multiply layer's
        // box (24, 2)-(36, 14).
        int differ = 0;
        for (int32_t y = 0; y < std::min(got.height, again.height); ++y)
            for (int32_t x = 0; x < std::min(got.width, again.width); ++x)
                if (!(c.multiply && x >= 24 && x < 36 && y >= 2 && y < 14))
                    differ += again.rgb(x, y) != got.rgb(x, y);
        EXPECT_EQ(differ, 0) << c.picture << " saved renders differently";
    }
}

TEST(Render, MagAndMultiBitmapDollsShowTheirPixels) {
    const int w = 16, h = 10;
    Bytes px(size_t(w) * h, 2);
    for (int y = 2; y < 8; ++y)
        for (int x = 3 + y % 2; x < 13; ++x) px[size_t(y) * w + x] = uint8_t(3 + (x + y) % 5);
    Bytes rgb(768);
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = uint8_t(40 * i);
        rgb[3 * i + 1] = uint8_t(255 - 30 * i);
        rgb[3 * i + 2] = uint8_t(17 * i);
    }
    auto colour = [&](int32_t x, int32_t y) {
        const uint8_t* c = &rgb[3 * size_t(px[size_t(y) * w + x])];
        return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    };
    test::ScratchDir dir;
    std::string mag =
        dir.write("p.mag", test::mag_encode(w, h, false, px, Bytes(rgb.begin(), rgb.begin() + 48)));
    test::ScratchDir out;
    expect_render(render(mag, out), w, h, colour, colour(0, 0), 0, "MAG");

    // Two bitmaps, the second in front, each over its own top-left index.
    Bytes second(size_t(w) * h, 2);
    for (int x = 0; x < 6; ++x) second[size_t(5) * w + x] = 9;
    std::vector<test::DpxBitmap> b(2);
    b[0].pixels = px;
    b[1].pixels = second;
    b[1].runs = true;
    std::string dpx = dir.write("m.dpx", test::dpx_encode(w, h, rgb, b));
    auto both = [&](int32_t x, int32_t y) {
        if (y == 5 && x < 6) {
            const uint8_t* c = &rgb[27];
            return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        }
        return colour(x, y);
    };
    test::ScratchDir out2;
    expect_render(render(dpx, out2), w, h, both, colour(0, 0), 0, "multi-bitmap");
}

} // namespace
} // namespace tolven
