// The -lh5- compressor of the archive writer: LZ77 over an 8 KiB window with lazy matching,
// in blocks of static Huffman codes as LHA writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolven {

// Compresses `n` bytes as one -lh5- stream (without header). The output may be larger than
// the input for bytes that do not compress; the caller then stores them as -lh0-. Memory
// besides the output is fixed (about 200 KiB). Never fails (std::bad_alloc aside).
std::vector<uint8_t> lh5_encode(const uint8_t* data, size_t n);

} // namespace tolven
