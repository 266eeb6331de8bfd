// Test-only writers of picture files the importer reads: MAG ("MAKI02"), multi-bitmap
// ("DPX") and plain BMP, made in code so the tests control every byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolven::test {

using Bytes = std::vector<uint8_t>;

// A MAG picture of w x h colour indices (w a multiple of 4 at 256 colours, of 8 at 16),
// top-down; `rgb` holds 16 or 256 colours as red, green, blue. Units that repeat an earlier
// one are written as copies, so every copy position and the flag coding are used.
Bytes mag_encode(int w, int h, bool colors256, const Bytes& pixels, const Bytes& rgb);

// One bitmap of a multi-bitmap picture.
struct DpxBitmap {
    Bytes pixels;              // w x h colour indices, top-down
    bool runs = false;         // written with the run coding
    std::string comment;       // stored at offset 32 of the record
    uint32_t record_size = 36; // grown to hold the comment and its zero
    Bytes trailer;             // written after the pixels (flags 0x01 and 0x10 set)
};

// A multi-bitmap picture: the header, the palette (`rgb`, 256 colours of red, green, blue)
// and the bitmaps; the bitmap count written is `count` when not negative.
Bytes dpx_encode(int w, int h, const Bytes& rgb, const std::vector<DpxBitmap>& bitmaps,
                 int64_t count = -1);

// The run coding of multi-bitmap pictures: a byte repeated n times (2 <= n <= 255) is
// written as the byte twice and n.
Bytes dpx_runs(const Bytes& in);

// An uncompressed bottom-up 8-bit BMP of w x h colour indices (top-down) with `rgb` as its
// 256-entry colour table.
Bytes bmp8_encode(int w, int h, const Bytes& pixels, const Bytes& rgb);

} // namespace tolven::test
