// The display palette: the 256 colours that give the 8-bit image's indices their colours,
// and the background colour that the compositor clears to in 24-bit mode.
//
// On this platform the logical palette and the image's colour table are one table: the
// shell paints an 8-bit image through `logical_palette.entries`. In 24-bit mode the table
// is not used for painting (`halftone` is set) and only `background_color` follows the
// palette group.
#pragma once

#include <cstdint>

#include "model/doll.h"

namespace tolven {

struct LogicalPalette {
    Rgbx entries[kColors] = {}; // red, green, blue after gamma_table; fourth byte as stored
    bool halftone = false;      // 24-bit view: the entries are left alone
};

extern LogicalPalette logical_palette;

// Colour 0 of the current group through gamma_table: blue, green, red.
extern uint8_t background_color[3];

// The palette group of the current set, 0 when set_group holds something outside 0..9.
int32_t current_group();

// Rebuilds the logical palette from the current set's group of the shared palette (gamma
// table built first when missing) and refreshes background_color. Cannot fail.
void palette_build();

// Puts a group's 256 colours (red, green, blue, flags) through gamma_table into the logical
// palette and refreshes background_color; with rgb_view set only background_color changes.
// Cannot fail.
void palette_apply(const Rgbx* colors);

// palette_apply with the current set's group of the shared palette, when an offscreen
// image exists. Returns whether it did.
bool palette_apply_current();

// The full-screen border colour: entry border_index (0 when outside 0..255) of the current
// group of the shared palette through gamma_table.
Rgbx border_color();

} // namespace tolven
