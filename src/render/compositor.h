// The compositor: re-composites rectangles of the current set into the offscreen image and
// tells the host which window area to repaint.
#pragma once

#include <cstdint>

#include "model/doll.h"
#include "platform/host.h"
#include "render/offscreen.h"

namespace tolven {

// While false (a doll is being opened and its first events run) nothing is composited.
extern bool render_gate;

// Re-composites the half-open image rectangle [left, right) x [top, bottom) of the current
// set and invalidates the matching window area. Does nothing while the gate is closed, when
// the rectangle is empty after clamping to the playfield, or when no image matching the
// doll's playfield and depth exists. Cannot fail.
void render_rect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// render_rect over the whole playfield.
void render_all();

// render_all, then asks the host to paint at once.
void render_all_now();

// The compositing itself, without gate or invalidation: clears the rectangle (which must lie
// inside the image and be non-empty) and draws the cels of `set` back to front through
// blit_table, with the colour tables of `group`. A cel is drawn when it belongs to the set,
// is mapped, has a height, and its trimmed box lies inside its pixels; others are skipped.
// Cannot fail.
void composite_rect(const Doll& d, int32_t set, int32_t group, Offscreen& off, const Rect& r);

// The window rectangle that shows image rectangle r at zoom z (quarters) with scroll offset
// (sx, sy) in window pixels; at 75 % one pixel wider and taller.
Rect invalidation_rect(const Rect& r, uint32_t z, int32_t sx, int32_t sy);

} // namespace tolven
