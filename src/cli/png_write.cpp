#include "cli/png_write.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>

namespace tolven::cli {

namespace {

struct PngState {
    std::string* error = nullptr;
};

void on_error(png_structp png, png_const_charp msg) {
    auto* s = static_cast<PngState*>(png_get_error_ptr(png));
    if (s && s->error) *s->error = msg ? msg : "libpng error";
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The libpng calls, kept apart from any object with a destructor because of the long jump.
bool write_rows(FILE* f, int32_t width, int32_t height, int channels, const uint8_t* rows,
                size_t row_bytes, PngState& state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rows + static_cast<size_t>(y) * row_bytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool png_write(const std::string& path, int32_t width, int32_t height, int channels,
               const uint8_t* rows, size_t row_bytes, std::string& error) {
    if (width < 1 || height < 1 || (channels != 3 && channels != 4) || !rows ||
        row_bytes < static_cast<size_t>(width) * channels) {
        error = "nothing to write";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create " + path;
        return false;
    }
    PngState state;
    state.error = &error;
    bool ok = write_rows(f, width, height, channels, rows, row_bytes, state);
    if (std::fclose(f) != 0 && ok) {
        error = "cannot write " + path;
        ok = false;
    }
    if (!ok) {
        if (error.empty()) error = "cannot write " + path;
        std::remove(path.c_str());
    }
    return ok;
}

} // namespace tolven::cli
