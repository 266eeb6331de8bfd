// The three display modes: 256 colours (8-bit image), True Color and transparency 50 %
// (both 24-bit), and the opacity override that goes with them.
#pragma once

#include <cstdint>

#include "model/doll.h"

namespace tolven {

struct Scene;

enum DisplayMode : int32_t { kMode256 = 0, kModeTrueColor = 1, kModeHalf = 2 };

// The opacity override of a mode: every cel of an object whose configured fix is 0 gets
// alpha 128 in kModeHalf and its alpha0 otherwise; cels of fixed objects keep their alpha.
// Cannot fail.
void apply_display_alpha(Doll& d, DisplayMode mode);

// When `mode` is not the current mode, switches to it: rgb_view, the opacity override, a new
// offscreen image (with map_stride for the new depth) and a full composite painted at once.
// The caller moves the radio check. Returns whether the mode changed.
bool set_display_mode(Scene& s, DisplayMode mode);

// The choice made when a doll has been read: True Color when it has 32-bit cels, private
// palettes or translucency, else 256 colours. Sets rgb_view, display_mode and map_stride;
// no image is made. Cannot fail.
void display_mode_choose(Scene& s);

} // namespace tolven
