// A picture decoded from its file, before it is cut into cels, and the bounds every decoder
// keeps to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolven {

// Largest picture side and largest decoded size accepted from any file.
inline constexpr int64_t kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPictureBytes = int64_t(1) << 30;

// The decoded picture: rows top-down without padding, one byte per pixel (a colour index) for
// indexed pictures, blue, green, red, alpha for 32-bit ones.
struct DecodedPicture {
    int32_t width = 0, height = 0;
    int depth = 8;               // 8 indexed (4-bit pictures expanded), 32 BGRA
    std::vector<uint8_t> pixels; // height rows of width x (1 or 4) bytes
    uint8_t rgb[256 * 3] = {};   // indexed: the colour table, red, green, blue
    int colors = 0;              // indexed: entries in the table (16 or 256)
    int background = -1;         // indexed: the background index; -1: the top-left pixel's
    bool truncated = false;      // the file ended early; the missing pixels are background
};

// Why a decoder gave up: a numbered message and its argument.
struct PictureProblem {
    int32_t code = 0;
    std::string text;   // for %s templates
    int32_t number = 0; // for %d templates
};

// Checks a picture's size against the bounds (each side 1..kMaxPictureSide, the decoded
// pixels at most kMaxPictureBytes at `pixel_bytes` per pixel); false with the problem set.
bool picture_size_ok(int64_t width, int64_t height, int pixel_bytes, PictureProblem& why);

// Decoders: each reads the whole file from memory and checks every offset and count against
// its size. False with the problem set when the picture cannot be used.
bool bmp_decode(const uint8_t* bytes, size_t size, DecodedPicture& out, PictureProblem& why);
bool mag_decode(const uint8_t* bytes, size_t size, DecodedPicture& out, PictureProblem& why);
bool png_decode(const uint8_t* bytes, size_t size, DecodedPicture& out, PictureProblem& why);
bool gif_decode(const uint8_t* bytes, size_t size, DecodedPicture& out, PictureProblem& why);

// Little- and big-endian numbers at an offset already checked to lie inside the buffer.
inline uint32_t le16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint32_t be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}
inline uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace tolven
