// The JPEG colour part of compressed 32-bit cels, decoded with the JPEG library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolven {

// Decodes the `length` bytes of the JPEG stream at `stream` into the colours of `pixels`
// (`width` x `height` pixels of blue, green, red, alpha). The stream is handed to the library
// in pieces of at most 4096 bytes; when it runs out early the library is told "Premature EOF
// in JPEG file" and given an end-of-image marker. The library's first warning and any error
// are written to standard error; an error ends the decoding. The library writes each pixel's
// fourth byte as 255 along with its colours; the alpha plane decoded afterwards replaces it.
// Returns the number of rows the library was asked to write (0 when it stopped before the
// first), so the caller knows which fourth bytes it touched. Cannot fail otherwise; never
// writes outside `pixels`.
int32_t jpeg_cel_decode(uint8_t* pixels, int32_t width, int32_t height, const uint8_t* stream,
                        size_t length);

} // namespace tolven
