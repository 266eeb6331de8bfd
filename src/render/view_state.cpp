#include "render/view_state.h"

#include "model/doll.h"
#include "platform/host.h"
#include "render/compositor.h"

namespace tolven {

ViewState view;

void view_invalidate_image() {
    const Host& h = host();
    if (!h.invalidate) return;
    Rect whole{0, 0, doll.map_width > 0 ? doll.map_width : 0,
               doll.map_height > 0 ? doll.map_height : 0};
    h.invalidate(h.user, invalidation_rect(whole, view.zoom, view.scroll_x, view.scroll_y));
}

} // namespace tolven
