// The alpha plane of compressed 32-bit cels: a dictionary coding of the alpha values.
//
// Codes 0-255 stand for single values; codes 256-4095 are strings, each a parent code plus one
// value. After each code the dictionary learns the previous string followed by every prefix of
// the current one (up to 100 values); once all 4096 codes are taken, the least recently used
// string code is recycled.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolven {

// Decodes the alpha block (`length` bytes: two bytes that are skipped, then the code stream)
// into the fourth byte of `count` successive pixels of `pixels` (4 bytes each). Returns the
// number of values written; fewer than `count` when the stream ends early or holds a code the
// dictionary does not know, and 0 when memory for the dictionary runs out. Never reads outside
// the block.
size_t alpha_decode(uint8_t* pixels, const uint8_t* block, size_t length, size_t count);

} // namespace tolven
