// The zoom commands and the arithmetic that goes with a zoom change.
#pragma once

#include <cstdint>

namespace tolven {

struct Scene;

// The next zoom up from z: z + 1 below 4, 2z from 4 on; z itself at 64 and above.
uint32_t zoom_next_in(uint32_t z);
// The next zoom down from z: z - 1 below 5, z / 2 from 5 on; z itself below 3.
uint32_t zoom_next_out(uint32_t z);

// (z + 3) / 4: window pixels covered by one image pixel, rounded up.
int32_t zoom_factor_of(uint32_t z);

// The correction on one axis that keeps the image point at the middle of the view in place
// across a zoom change: new_z x c / old_z - c with c = scroll + view_size / 2.
int32_t zoom_scroll_adjust(uint32_t old_z, uint32_t new_z, int32_t scroll, int32_t view_size);

// Sets view.zoom to z (any of 2, 3, 4, 8, 16, 32, 64; others are refused), with
// zoom_factor, the pending scroll corrections for the next scroll-bar layout and the
// invalidation of the whole view. The caller resizes the frame to fit and updates the
// menu items. Returns whether the zoom changed.
bool zoom_set(Scene& s, uint32_t z);

// One step up ("+"); false at 64.
bool zoom_in(Scene& s);
// One step down ("-"); false at 2.
bool zoom_out(Scene& s);

} // namespace tolven
