#include "cli/png_write.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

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

// An RGB picture of at most 256 colours as palette indices, one byte a pixel: a third of the
// bytes to compress, and the same pixels for every reader. False (nothing kept) when the
// picture has more colours.
bool to_palette(int32_t width, int32_t height, const uint8_t* rows, size_t row_bytes,
                std::vector<uint8_t>& indices, std::vector<png_color>& palette) {
    constexpr uint32_t kSlots = 1024; // open addressing, at most a quarter full
    uint32_t keys[kSlots];
    int16_t slot_index[kSlots];
    std::memset(slot_index, -1, sizeof slot_index);
    palette.clear();
    indices.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint8_t* out = indices.data();
    uint32_t last_key = 0xFFFFFFFFu;
    uint8_t last_index = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = rows + static_cast<size_t>(y) * row_bytes;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            uint32_t key = p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16);
            if (key != last_key) {
                uint32_t h = (key * 2654435761u) >> 22;
                while (slot_index[h] >= 0 && keys[h] != key) h = (h + 1) & (kSlots - 1);
                if (slot_index[h] < 0) {
                    if (palette.size() == 256) return false;
                    keys[h] = key;
                    slot_index[h] = static_cast<int16_t>(palette.size());
                    palette.push_back(png_color{p[0], p[1], p[2]});
                }
                last_key = key;
                last_index = static_cast<uint8_t>(slot_index[h]);
            }
            *out++ = last_index;
        }
    }
    return true;
}

// What is written: the caller's rows, or palette indices with their palette.
struct PngPicture {
    int32_t width = 0, height = 0;
    int channels = 3;
    const uint8_t* rows = nullptr;
    size_t row_bytes = 0;
    const std::vector<png_color>* palette = nullptr; // set for indices
};

// The libpng calls, kept apart from any object with a destructor because of the long jump.
// Rows go unfiltered: the pictures are flat areas of few colours, which deflate finds as
// repeats on its own, and the filters' search cost as much as the compression.
bool write_rows(FILE* f, const PngPicture& pic, PngState& state) {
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
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // Indices compress well at a lower level; full colour keeps the default level, which
    // without the filters still gives smaller files than before.
    png_set_compression_level(png, pic.palette ? 4 : 6);
    const int type = pic.palette         ? PNG_COLOR_TYPE_PALETTE
                     : pic.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA
                                         : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width),
                 static_cast<png_uint_32>(pic.height), 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (pic.palette)
        png_set_PLTE(png, info, pic.palette->data(), static_cast<int>(pic.palette->size()));
    png_write_info(png, info);
    for (int32_t y = 0; y < pic.height; ++y)
        png_write_row(png,
                      const_cast<png_bytep>(pic.rows + static_cast<size_t>(y) * pic.row_bytes));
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
    PngPicture pic{width, height, channels, rows, row_bytes, nullptr};
    std::vector<uint8_t> indices;
    std::vector<png_color> palette;
    if (channels == 3 && to_palette(width, height, rows, row_bytes, indices, palette)) {
        pic.rows = indices.data();
        pic.row_bytes = static_cast<size_t>(width);
        pic.palette = &palette;
    }
    bool ok = write_rows(f, pic, state);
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
