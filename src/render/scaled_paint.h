// The arithmetic of painting the image at a zoom other than 100 % (or with gamma): which
// image block a window paint rectangle needs, where it lands, and the scaled block itself.
// The shell draws the block; this file never touches a window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "render/offscreen.h"

namespace tolven {

struct Scene;

struct PaintPlan {
    // Image block [ix0, ix0 + w) x [iy0, iy0 + h); at 75 % aligned to 4 image pixels.
    int32_t ix0 = 0, iy0 = 0, w = 0, h = 0;
    // Window position of the block's top-left pixel.
    int32_t dst_x = 0, dst_y = 0;
    // Window size of the block: w x z / 4 by h x z / 4.
    int32_t dw = 0, dh = 0;
    // Bytes per row of the scaled block (a multiple of 4).
    int32_t row_bytes = 0;
    bool empty() const { return w <= 0 || h <= 0 || dw <= 0 || dh <= 0; }
};

// True when a paint is a plain block copy of the image (100 % without gamma); otherwise the
// view paints through paint_plan and paint_scaled_block (or the platform's stretch).
bool paint_is_block_copy(const Scene& s);

// The plan for window paint rectangle p at zoom z (quarters) with scroll (sx, sy) in window
// pixels, for an image of width x height pixels of `depth` bits. With `clip` (the program's
// own scaler) the block is limited to the image; without it (the platform's stretch) it may
// reach past the image's right and bottom edges. Cannot fail; an empty plan paints nothing.
PaintPlan paint_plan(const Rect& p, uint32_t z, int32_t sx, int32_t sy, int32_t width,
                     int32_t height, int32_t depth, bool clip);

// Scales the plan's block of the image into `out` (dh rows of row_bytes, top to bottom):
// 8-bit images with scale_nearest_8, 24-bit images with the scene's 24-bit scaler (gamma applied
// when gamma is on). False when the plan is empty or memory is short; `out` is then empty.
bool paint_scaled_block(const Scene& s, const PaintPlan& plan, std::vector<uint8_t>& out);

} // namespace tolven
