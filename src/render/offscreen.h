// The offscreen image the compositor draws into: the playfield in 8-bit palette indices or
// 24-bit blue-green-red pixels, rows top to bottom in memory.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/memory_budget.h"

namespace tolven {

struct Offscreen {
    int32_t width = 448;  // the doll's map_width when the image was made
    int32_t height = 320; // the doll's map_height
    int32_t depth = 8;    // 8 or 24
    int32_t stride = 448; // bytes per row in memory: 8-bit (W+3)/4*4, 24-bit (3W+3)/4*4
    int32_t pitch = 0;    // bytes from row y to row y + 1 (the stride)
    // Pixel memory: H rows, plus one spare row in 24-bit mode so that a routine may read and
    // write back four bytes at the last pixel of any row.
    std::unique_ptr<uint8_t[]> bits;
    size_t size = 0;              // bytes of `bits`
    MemoryHold hold;              // `size` as taken from the process's memory budget
    uint8_t* first_row = nullptr; // image row 0; none while no image exists

    uint8_t* row(int32_t y) const { return first_row + static_cast<ptrdiff_t>(y) * pitch; }
};

struct Scene;

// Largest image made, in bytes; a playfield asking for more gets no image.
inline constexpr size_t kOffscreenMaxBytes = size_t(1) << 30;

// Bytes per row of an image of this width and depth, or -1 when the width is not 1..65535.
int32_t offscreen_stride(int32_t width, int32_t depth);

// Builds the palette (palette_build), frees the old image and makes a new one for the doll's
// map_width x map_height in 24-bit form when rgb_view is set, else 8-bit; sets the doll's
// map_stride to match. On failure (size out of range, memory short) tells the user
// "オフスクリーンの作成に失敗しました。" through the host, leaves no image and returns false.
bool offscreen_create(Scene& s);

// Frees the image. Cannot fail.
void offscreen_free(Offscreen& o);

// True when an image exists and matches the doll's playfield and depth, so that compositing
// into it is safe.
bool offscreen_matches_doll(const Scene& s);

} // namespace tolven
