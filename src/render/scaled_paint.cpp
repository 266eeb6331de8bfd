/*
 * Plans and produces the scaled image block for a window paint. paint_plan maps the window
 * rectangle outwards to whole image pixels and back to a window position and size;
 * paint_scaled_block then checks that plan against the offscreen image and runs the scaler for its
 * depth.
 */
#include "render/scaled_paint.h"

#include <new>

#include "render/gamma.h"
#include "render/scale.h"
#include "render/scene.h"

namespace tolven {

bool paint_is_block_copy(const Scene& s) {
    return s.view.zoom == 4 && !s.gamma_on;
}

PaintPlan paint_plan(const Rect& p, uint32_t z, int32_t sx, int32_t sy, int32_t width,
                     int32_t height, int32_t depth, bool clip) {
    PaintPlan plan;
    if (z == 0 || width <= 0 || height <= 0) return plan;
    // Added less one to the right and bottom edges, this rounds up: at z = 8, f is 2 and a right
    // edge of 5 gives image edge 3, not 2.
    const int64_t f = (z + 3) / 4;
    // Window coordinates plus scroll are never negative in a paint; clamp if they are.
    auto img = [z](int64_t v) { return v < 0 ? int64_t(0) : int64_t(uint64_t(v) * 4 / z); };
    int64_t ix0 = img(int64_t(p.left) + sx), iy0 = img(int64_t(p.top) + sy);
    int64_t ix1 = img(int64_t(p.right) + sx + f - 1), iy1 = img(int64_t(p.bottom) + sy + f - 1);
    // For example, window columns 5 to 10 give image 6 to 13, widened to 4 to 16, which lands on
    // window 3 to 12.
    if (z == 3) {
        // Every 4 image pixels become exactly 3 window pixels, whichever rectangle is painted.
        ix0 &= ~int64_t(3);
        iy0 &= ~int64_t(3);
        ix1 = (ix1 + 3) & ~int64_t(3);
        iy1 = (iy1 + 3) & ~int64_t(3);
    }
    int64_t w = ix1 - ix0, h = iy1 - iy0;
    if (clip) {
        if (ix0 >= width || iy0 >= height) return plan;
        if (ix1 > width) w = width - ix0;
        if (iy1 > height) h = height - iy0;
    }
    if (w <= 0 || h <= 0) return plan;
    plan.ix0 = static_cast<int32_t>(ix0);
    plan.iy0 = static_cast<int32_t>(iy0);
    plan.w = static_cast<int32_t>(w);
    plan.h = static_cast<int32_t>(h);
    // May lie left of the paint rectangle, since the block starts on a whole image pixel.
    plan.dst_x = static_cast<int32_t>(ix0 * z / 4 - sx);
    plan.dst_y = static_cast<int32_t>(iy0 * z / 4 - sy);
    plan.dw = static_cast<int32_t>(w * z / 4);
    plan.dh = static_cast<int32_t>(h * z / 4);
    // Five 24-bit pixels take 15 bytes, padded to 16.
    plan.row_bytes = static_cast<int32_t>((int64_t(plan.dw) * depth / 8 + 3) & ~int64_t(3));
    return plan;
}

bool paint_scaled_block(const Scene& s, const PaintPlan& plan, std::vector<uint8_t>& out) {
    const Offscreen& off = s.offscreen;
    out.clear();
    if (plan.empty() || !off.first_row) return false;
    // A plan made without clip may reach past the image, and scaling it would read outside the
    // pixels.
    if (plan.ix0 < 0 || plan.iy0 < 0 || plan.ix0 + plan.w > off.width ||
        plan.iy0 + plan.h > off.height)
        return false;
    size_t size = size_t(plan.row_bytes) * size_t(plan.dh);
    try {
        out.resize(size);
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    const uint8_t* src = off.row(plan.iy0) + plan.ix0 * (off.depth == 24 ? 3 : 1);
    if (off.depth == 24)
        s.scaler_24(out.data(), plan.dw, plan.dh, src, plan.w, plan.h, off.pitch, plan.row_bytes);
    else
        scale_nearest_8(out.data(), plan.dw, plan.dh, src, plan.w, plan.h, off.pitch,
                        plan.row_bytes);
    return true;
}

} // namespace tolven
