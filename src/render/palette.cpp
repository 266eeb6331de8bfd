#include "render/palette.h"

#include "render/gamma.h"
#include "render/scene.h"

namespace tolven {

namespace {

Rgbx through_gamma(const Scene& s, const Rgbx& c) {
    return Rgbx{s.gamma_table[c.r], s.gamma_table[c.g], s.gamma_table[c.b], c.x};
}

void set_background(Scene& s, const Rgbx& c0) {
    s.background_color[0] = s.gamma_table[c0.b];
    s.background_color[1] = s.gamma_table[c0.g];
    s.background_color[2] = s.gamma_table[c0.r];
}

} // namespace

int32_t current_group(const Scene& s) {
    int32_t set = s.current_set;
    if (set < 0 || set >= kSets) set = 0;
    int32_t g = s.doll.set_group[set];
    return (g < 0 || g >= kGroups) ? 0 : g;
}

void palette_build(Scene& s) {
    const Rgbx* colors = s.doll.shared_palette[current_group(s)];
    gamma_table_build(s, false);
    set_background(s, colors[0]);
    for (int i = 0; i < kColors; ++i) s.display_colors.entries[i] = through_gamma(s, colors[i]);
    s.display_colors.true_color = false;
}

void palette_apply(Scene& s, const Rgbx* colors) {
    gamma_table_build(s, false);
    set_background(s, colors[0]);
    if (s.doll.rgb_view) return;
    for (int i = 0; i < kColors; ++i) s.display_colors.entries[i] = through_gamma(s, colors[i]);
}

bool palette_apply_current(Scene& s) {
    if (!s.offscreen.first_row) return false;
    palette_apply(s, s.doll.shared_palette[current_group(s)]);
    return true;
}

Rgbx border_color(Scene& s) {
    gamma_table_build(s, false);
    int32_t i = s.doll.border_index;
    if (i < 0 || i >= kColors) i = 0;
    return through_gamma(s, s.doll.shared_palette[current_group(s)][i]);
}

} // namespace tolven
