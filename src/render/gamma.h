// The gamma table through which every palette colour (8-bit view) or every painted pixel
// (24-bit view) passes, and the gamma command's core.
#pragma once

#include <cstdint>

namespace tolven {

// Identity, or the gamma curve while gamma correction is on. Valid after gamma_table_build.
extern uint8_t gamma_table[256];
// Gamma correction on (command 172).
extern bool gamma_on;

// Fills gamma_table for the current gamma_on, unless it was built already and `force` is
// false. Cannot fail.
void gamma_table_build(bool force);

// True once gamma_table has been built.
bool gamma_table_built();

// Command 172 without the menu: inverts gamma_on, rebuilds the table, picks the 24-bit
// scaler to match and, when an offscreen image exists, applies the current group's colours
// (palette_apply) and invalidates the whole image area of the view. The caller updates the
// check mark and the full-screen border colour. Returns the new gamma_on.
bool gamma_toggle();

} // namespace tolven
