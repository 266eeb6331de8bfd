// Compressed 32-bit cels: the block that follows a cherry KiSS header when its length field
// is not the plain 4 x width x height.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolven {

struct Doll;
struct Cel;

// Decodes a compressed block into `cel.pixels` (w0 x h0 pixels of blue, green, red, alpha,
// already allocated and zeroed, so whatever is not decoded stays transparent). Bit 0 of the
// first byte chooses the JPEG method, else the run-and-cache method; both are followed by the
// alpha plane. Bad data ends decoding early; never reads outside the block. Cannot fail.
void picture_cel_decode(Doll& d, Cel& cel, const uint8_t* block, size_t length);

} // namespace tolven
