// The picture of a playfield rectangle in memory, in the layout the clipboard and BMP files
// share: a 40-byte header with the rectangle's width and a positive
// height (rows bottom-up), in 8-bit mode the 256 display colours, then the rows, each padded
// with zeros to a multiple of 4 bytes (1 byte a pixel, or 3 in blue-green-red order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/result.h"

namespace tolven {

struct Scene;

// The bitmap of `r` (clipped to the offscreen image). Empty when there is no image or the
// clipped rectangle is empty. Cannot fail otherwise.
std::vector<uint8_t> rect_picture(const Scene& s, const Rect& r);

// A BMP file of the same picture: the 14-byte file header ("BM", the file's size, the offset
// of the rows) followed by rect_picture. Empty when rect_picture is.
std::vector<uint8_t> rect_bmp(const Scene& s, const Rect& r);

// Writes rect_bmp of `r` to `path` whole: under a temporary name beside it, then renamed into
// place, so that a file already there is replaced only by a complete one. False when the
// rectangle is empty or the file cannot be written (nothing is left behind then), with the
// reason.
Result<void> bmp_file_write(const Scene& s, const Rect& r, const std::string& path);

} // namespace tolven
