// PNG output of tolven-cli, through libpng. A picture of at most 256 colours is written with a
// palette (the same pixels to every reader, in a smaller file written faster).
#pragma once

#include <cstdint>
#include <string>

namespace tolven::cli {

// Writes a width x height picture of 8-bit channels (3: red, green, blue; 4: with alpha)
// whose rows lie `row_bytes` apart from `rows` on, top row first. False with a reason in
// `error` when the file cannot be written or the size is not 1..2^31 - 1 each way.
bool png_write(const std::string& path, int32_t width, int32_t height, int channels,
               const uint8_t* rows, size_t row_bytes, std::string& error);

} // namespace tolven::cli
