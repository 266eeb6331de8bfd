// Fuzzes the whole compressed-cel decoder (block layout, JPEG colours through the library,
// run-and-cache colours, alpha plane). The first four bytes give the cel's width and height
// (1-256 each); the rest is the block. The JPEG library's messages go to standard error, one
// line per broken stream at most.
#include <cstddef>
#include <cstdint>

#include "model/cel_codecs/picture_cel.h"
#include "model/doll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    tolven::Doll doll; // the messages' doll, one per input
    tolven::Cel cel;
    cel.w0 = 1 + ((data[0] | data[1] << 8) & 0xFF);
    cel.h0 = 1 + ((data[2] | data[3] << 8) & 0xFF);
    cel.pixels.assign(static_cast<size_t>(cel.w0) * cel.h0 * 4, 0);
    tolven::picture_cel_decode(doll, cel, data + 4, size - 4);
    return 0;
}
