// The compositor: re-composites rectangles of the current set into the offscreen image and
// tells the host which window area to repaint.
#pragma once

#include <cstdint>

namespace tolven {

// While false (a doll is being opened and its first events run) nothing is composited.
extern bool render_gate;

// Re-composites the half-open image rectangle [left, right) x [top, bottom) of the current
// set and invalidates the matching window area. Cannot fail.
void render_rect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// render_rect over the whole playfield.
void render_all();

// render_all, then asks the host to paint at once.
void render_all_now();

} // namespace tolven
