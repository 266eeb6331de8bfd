#include "render/view_state.h"

#include "model/doll.h"
#include "platform/host.h"
#include "render/compositor.h"
#include "render/scene.h"

namespace tolven {

void view_invalidate_image(Scene& s) {
    Rect whole{0, 0, s.doll.map_width > 0 ? s.doll.map_width : 0,
               s.doll.map_height > 0 ? s.doll.map_height : 0};
    scene_invalidate(s, invalidation_rect(whole, s.view.zoom, s.view.scroll_x, s.view.scroll_y));
}

} // namespace tolven
