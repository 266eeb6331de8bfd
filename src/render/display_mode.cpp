#include "render/display_mode.h"

#include "render/compositor.h"
#include "render/offscreen.h"

namespace tolven {

int32_t display_mode = kMode256;

void apply_display_alpha(Doll& d, int32_t mode) {
    for (Cel* c = d.cels; c; c = c->next) {
        if (!c->obj || c->obj->fix0 != 0) continue;
        c->alpha = mode == kModeHalf ? 128 : c->alpha0;
    }
}

bool set_display_mode(int32_t command) {
    if (command < 155 || command > 157) return false;
    int32_t mode = command - 155;
    if (mode == display_mode) return false;
    display_mode = mode;
    doll.rgb_view = mode != kMode256;
    apply_display_alpha(doll, mode);
    int32_t stride = offscreen_stride(doll.map_width, doll.rgb_view ? 24 : 8);
    if (stride > 0) doll.map_stride = stride;
    offscreen_create();
    render_all_now();
    return true;
}

void display_mode_choose(Doll& d) {
    d.rgb_view = d.rgb_required || d.translucency_used;
    display_mode = d.rgb_view ? kModeTrueColor : kMode256;
    int32_t stride = offscreen_stride(d.map_width, d.rgb_view ? 24 : 8);
    if (stride > 0) d.map_stride = stride;
}

} // namespace tolven
