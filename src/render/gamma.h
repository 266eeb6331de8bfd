// The gamma table through which every palette colour (8-bit view) or every painted pixel
// (24-bit view) passes, and the gamma command's core.
#pragma once

#include <cstdint>

namespace tolven {

struct Scene;

// The gamma curve (exponent 1/1.45) as a constant table of 256 entries.
const uint8_t* gamma_curve();

// Fills the scene's gamma table for its gamma_on (identity or the curve), unless it was built
// already and `force` is false. Cannot fail.
void gamma_table_build(Scene& s, bool force);

// The gamma command without the menu: inverts gamma_on, rebuilds the table, picks the 24-bit
// scaler to match and, when an offscreen image exists, applies the current group's colours
// (palette_apply) and invalidates the whole image area of the view. The caller updates the
// check mark and the full-screen border colour. Returns the new gamma_on.
bool gamma_toggle(Scene& s);

} // namespace tolven
