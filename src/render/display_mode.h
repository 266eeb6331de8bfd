// The three display modes: 256 colours (8-bit image), True Color and transparency 50 %
// (both 24-bit), and the opacity override that goes with them.
#pragma once

#include <cstdint>

#include "model/doll.h"

namespace tolven {

enum DisplayMode : int32_t { kMode256 = 0, kModeTrueColor = 1, kModeHalf = 2 };

// The mode on show, 0..2; rgb_view is kept equal to display_mode != 0.
extern int32_t display_mode;

// The opacity override of a mode: every cel of an object whose configured fix is 0 gets
// alpha 128 in mode 2 and its alpha0 otherwise; cels of fixed objects keep their alpha.
// Cannot fail.
void apply_display_alpha(Doll& d, int32_t mode);

// Commands 155..157: when c - 155 is not the current mode, switches to it: rgb_view, the
// opacity override, a new offscreen image (with map_stride for the new depth) and a full
// composite painted at once. The caller moves the radio check. Returns whether the mode
// changed; false also for a command outside 155..157.
bool set_display_mode(int32_t command);

// The choice made when a doll has been read: True Color when it has 32-bit cels, private
// palettes or translucency, else 256 colours. Sets rgb_view, display_mode and map_stride;
// no image is made. Cannot fail.
void display_mode_choose(Doll& d);

} // namespace tolven
