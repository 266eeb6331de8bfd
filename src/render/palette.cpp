#include "render/palette.h"

#include "render/gamma.h"
#include "render/offscreen.h"

namespace tolven {

LogicalPalette logical_palette;
uint8_t background_color[3] = {0, 0, 0};

namespace {

Rgbx through_gamma(const Rgbx& c) {
    return Rgbx{gamma_table[c.r], gamma_table[c.g], gamma_table[c.b], c.x};
}

void set_background(const Rgbx& c0) {
    background_color[0] = gamma_table[c0.b];
    background_color[1] = gamma_table[c0.g];
    background_color[2] = gamma_table[c0.r];
}

} // namespace

int32_t current_group() {
    int32_t set = current_set;
    if (set < 0 || set >= kSets) set = 0;
    int32_t g = doll.set_group[set];
    return (g < 0 || g >= kGroups) ? 0 : g;
}

void palette_build() {
    const Rgbx* colors = doll.shared_palette[current_group()];
    gamma_table_build(false);
    set_background(colors[0]);
    for (int i = 0; i < kColors; ++i) logical_palette.entries[i] = through_gamma(colors[i]);
    logical_palette.halftone = false;
}

void palette_apply(const Rgbx* colors) {
    gamma_table_build(false);
    set_background(colors[0]);
    if (doll.rgb_view) return;
    for (int i = 0; i < kColors; ++i) logical_palette.entries[i] = through_gamma(colors[i]);
}

bool palette_apply_current() {
    if (!offscreen.first_row) return false;
    palette_apply(doll.shared_palette[current_group()]);
    return true;
}

Rgbx border_color() {
    gamma_table_build(false);
    int32_t i = doll.border_index;
    if (i < 0 || i >= kColors) i = 0;
    return through_gamma(doll.shared_palette[current_group()][i]);
}

} // namespace tolven
