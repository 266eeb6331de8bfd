// The viewport: the part of the playfield that may be viewed, changed by the "windowsize" and
// "viewport" actions, and the view requests those actions make.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace tolven {

struct Doll;

// Image pixels; the whole playfield after a doll is opened.
extern Rect viewport;

// Sets the viewport to the whole playfield (opening a doll). Cannot fail.
void viewport_reset(const Doll& d);

// Fits the main window to width x height image pixels: through the view hook when one is
// installed, else asks the host for that many window pixels (100 % zoom). Cannot fail.
void view_fit(int32_t width, int32_t height);

// Scrolls the view by (dx, dy) image pixels, limited so that the visible area stays inside
// the playfield, without repainting. Cannot fail.
void view_scroll_limited(const Doll& d, int32_t dx, int32_t dy);

// The view's scroll position in image pixels. Cannot fail.
void view_scroll_position(int32_t* x, int32_t* y);

} // namespace tolven
