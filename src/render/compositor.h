// The compositor: re-composites rectangles of the current set into the offscreen image and
// tells the host which window area to repaint.
#pragma once

#include <cstdint>

#include "model/doll.h"
#include "platform/host.h"
#include "render/offscreen.h"

namespace tolven {

struct Scene;

// Re-composites the half-open image rectangle [left, right) x [top, bottom) of the current
// set and invalidates the matching window area. Does nothing while the scene's render gate
// is closed, when the rectangle is empty after clamping to the playfield, or when no image
// matching the doll's playfield and depth exists. Cannot fail.
void render_rect(Scene& s, int32_t left, int32_t top, int32_t right, int32_t bottom);
void render_rect(Scene& s, const Rect& r);

// render_rect over the whole playfield.
void render_all(Scene& s);

// render_all, then asks the host to paint at once.
void render_all_now(Scene& s);

// The compositing itself, without gate or invalidation: clears the rectangle (which must lie
// inside the scene's image and be non-empty) and draws the cels of `set` back to front
// through the scene's blit family, with the colour tables of `group`. A cel is drawn when it
// belongs to the set, is mapped, has a height, and its trimmed box lies inside its pixels;
// others are skipped. Cannot fail.
void composite_rect(Scene& s, int32_t set, int32_t group, const Rect& r);

// The window rectangle that shows image rectangle r at zoom z (quarters) with scroll offset
// (sx, sy) in window pixels; at 75 % one pixel wider and taller.
Rect invalidation_rect(const Rect& r, uint32_t z, int32_t sx, int32_t sy);

} // namespace tolven
