#include "render/zoom.h"

#include "platform/host.h"
#include "render/scene.h"
#include "render/view_state.h"

namespace tolven {

uint32_t zoom_next_in(uint32_t z) {
    if (z >= 64) return z;
    return z < 4 ? z + 1 : 2 * z;
}

uint32_t zoom_next_out(uint32_t z) {
    if (z < 3) return z;
    return z < 5 ? z - 1 : z / 2;
}

int32_t zoom_factor_of(uint32_t z) {
    return static_cast<int32_t>((z + 3) / 4);
}

int32_t zoom_scroll_adjust(uint32_t old_z, uint32_t new_z, int32_t scroll, int32_t view_size) {
    if (!old_z) return 0;
    int64_t c = int64_t(scroll) + view_size / 2;
    return static_cast<int32_t>(int64_t(new_z) * c / int64_t(old_z) - c);
}

bool zoom_set(Scene& s, uint32_t z) {
    switch (z) {
    case 2:
    case 3:
    case 4:
    case 8:
    case 16:
    case 32:
    case 64:
        break;
    default:
        return false;
    }
    ViewState& view = s.view;
    uint32_t old = view.zoom;
    if (z == old) return false;
    view.pending_dx = zoom_scroll_adjust(old, z, view.scroll_x, view.client_width);
    view.pending_dy = zoom_scroll_adjust(old, z, view.scroll_y, view.client_height);
    view.set_positions = true;
    view.zoom = z;
    view.zoom_factor = zoom_factor_of(z);
    // The whole view, erased: its content moves and the border may show.
    scene_invalidate(s, Rect{0, 0, view.client_width, view.client_height});
    return true;
}

bool zoom_in(Scene& s) {
    return zoom_set(s, zoom_next_in(s.view.zoom));
}

bool zoom_out(Scene& s) {
    return zoom_set(s, zoom_next_out(s.view.zoom));
}

} // namespace tolven
