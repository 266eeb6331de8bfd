// The display colours: the 256 colours that give the 8-bit image's indices their colours,
// and the background colour that the compositor clears to in 24-bit mode.
//
// The shell paints an 8-bit image through `display_colors.entries`. In 24-bit mode the table
// is not used for painting (`true_color` is set) and only the scene's background colour
// follows the palette group.
#pragma once

#include <cstdint>

#include "model/doll.h"

namespace tolven {

struct Scene;

struct DisplayColors {
    Rgbx entries[kColors] = {}; // red, green, blue after the gamma table; fourth byte as stored
    bool true_color = false;    // 24-bit view: the entries are left alone
};

// The palette group of the current set, 0 when set_group holds something outside 0..9.
int32_t current_group(const Scene& s);

// Rebuilds the display colours from the current set's group of the shared palette (gamma
// table built first when missing) and refreshes the background colour. Cannot fail.
void palette_build(Scene& s);

// Puts a group's 256 colours (red, green, blue, flags) through the gamma table into the
// display colours and refreshes the background colour; with rgb_view set only the
// background changes. Cannot fail.
void palette_apply(Scene& s, const Rgbx* colors);

// palette_apply with the current set's group of the shared palette, when an offscreen
// image exists. Returns whether it did.
bool palette_apply_current(Scene& s);

// The full-screen border colour: entry border_index (0 when outside 0..255) of the current
// group of the shared palette through the gamma table.
Rgbx border_color(Scene& s);

} // namespace tolven
