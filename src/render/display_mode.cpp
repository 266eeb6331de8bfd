#include "render/display_mode.h"

#include "render/compositor.h"
#include "render/offscreen.h"
#include "render/scene.h"

namespace tolven {

void apply_display_alpha(Doll& d, DisplayMode mode) {
    for (Cel* c : d.cels) {
        if (!c->obj || c->obj->fix0 != 0) continue;
        c->alpha = mode == kModeHalf ? 128 : c->alpha0;
    }
}

bool set_display_mode(Scene& s, DisplayMode mode) {
    if (mode < kMode256 || mode > kModeHalf || mode == s.display_mode) return false;
    Doll& d = s.doll;
    s.display_mode = mode;
    d.rgb_view = mode != kMode256;
    apply_display_alpha(d, mode);
    int32_t stride = offscreen_stride(d.map_width, d.rgb_view ? 24 : 8);
    if (stride > 0) d.map_stride = stride;
    offscreen_create(s);
    render_all_now(s);
    return true;
}

void display_mode_choose(Scene& s) {
    Doll& d = s.doll;
    d.rgb_view = d.rgb_required || d.translucency_used;
    s.display_mode = d.rgb_view ? kModeTrueColor : kMode256;
    int32_t stride = offscreen_stride(d.map_width, d.rgb_view ? 24 : 8);
    if (stride > 0) d.map_stride = stride;
}

} // namespace tolven
