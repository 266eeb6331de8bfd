// Test helper: reading the PNG files that tolven-cli writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolven::test {

struct PngImage {
    int32_t width = 0, height = 0;
    int channels = 0;            // 3 (RGB) or 4 (RGBA)
    std::vector<uint8_t> pixels; // rows top to bottom, no padding
    // Channel k of pixel (x, y).
    uint8_t at(int32_t x, int32_t y, int k) const {
        return pixels[(static_cast<size_t>(y) * width + x) * channels + k];
    }
    // Pixel (x, y) as 0xRRGGBB (alpha left out).
    uint32_t rgb(int32_t x, int32_t y) const {
        return uint32_t(at(x, y, 0)) << 16 | uint32_t(at(x, y, 1)) << 8 | at(x, y, 2);
    }
};

// Reads an 8-bit RGB or RGBA PNG; false when the file is missing or of another kind.
bool png_read(const std::string& path, PngImage& out);

} // namespace tolven::test
