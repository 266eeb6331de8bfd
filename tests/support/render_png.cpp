#include "support/render_png.h"

#include <cstdio>
#include <png.h>

namespace tolven::test {

namespace {

bool read_rows(FILE* f, PngImage& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // A palette picture reads as the colours it stands for (with alpha when it has any).
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        png_read_update_info(png, info);
    }
    int type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) != 8 ||
        (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    out.width = static_cast<int32_t>(png_get_image_width(png, info));
    out.height = static_cast<int32_t>(png_get_image_height(png, info));
    out.channels = type == PNG_COLOR_TYPE_RGB ? 3 : 4;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * out.channels, 0);
    for (int32_t y = 0; y < out.height; ++y)
        png_read_row(png, out.pixels.data() + static_cast<size_t>(y) * out.width * out.channels,
                     nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool png_read(const std::string& path, PngImage& out) {
    out = PngImage{};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = read_rows(f, out);
    std::fclose(f);
    return ok;
}

} // namespace tolven::test
