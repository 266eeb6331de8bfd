#include "fkiss/viewport.h"

#include "fkiss/hooks.h"
#include "model/doll.h"
#include "render/view_state.h"

namespace tolven {

Rect viewport;

namespace {

// Without a window: the scroll offset and the visible size (the size last fitted).
struct HeadlessView {
    int32_t scroll_x = 0, scroll_y = 0;
    int32_t width = 0, height = 0;
};
HeadlessView g_view;

// The change of one axis that keeps [pos, pos + size) inside [0, limit).
int32_t limit_step(int32_t pos, int32_t step, int32_t size, int32_t limit) {
    int64_t to = static_cast<int64_t>(pos) + step;
    if (to < 0) to = 0;
    if (to + size > limit) to = static_cast<int64_t>(limit) - size;
    if (to < 0) to = 0; // a view larger than the playfield stays at its origin
    return static_cast<int32_t>(to - pos);
}

} // namespace

void viewport_reset(const Doll& d) {
    viewport = Rect{0, 0, d.map_width, d.map_height};
    g_view = HeadlessView{0, 0, d.map_width, d.map_height};
    if (!fkiss_hooks.scroll_by_limited) {
        view.scroll_x = view.scroll_y = 0;
        view.scroll_image_x = view.scroll_image_y = 0;
    }
}

void view_fit(int32_t width, int32_t height) {
    if (fkiss_hooks.fit_frame) {
        fkiss_hooks.fit_frame(width, height);
        return;
    }
    g_view.width = width;
    g_view.height = height;
    int64_t z = view.zoom;
    if (host().resize_view)
        host().resize_view(host().user, static_cast<int32_t>(width * z / 4),
                           static_cast<int32_t>(height * z / 4));
}

void view_scroll_limited(const Doll& d, int32_t dx, int32_t dy) {
    if (fkiss_hooks.scroll_by_limited) {
        fkiss_hooks.scroll_by_limited(dx, dy);
        return;
    }
    dx = limit_step(g_view.scroll_x, dx, g_view.width, d.map_width);
    dy = limit_step(g_view.scroll_y, dy, g_view.height, d.map_height);
    if (dx == 0 && dy == 0) return;
    g_view.scroll_x += dx;
    g_view.scroll_y += dy;
    // The compositor's invalidation follows the scroll offsets of the shared view state.
    view.scroll_image_x = g_view.scroll_x;
    view.scroll_image_y = g_view.scroll_y;
    view.scroll_x = static_cast<int32_t>(int64_t(g_view.scroll_x) * view.zoom / 4);
    view.scroll_y = static_cast<int32_t>(int64_t(g_view.scroll_y) * view.zoom / 4);
    if (host().scroll_view) host().scroll_view(host().user, view.scroll_x, view.scroll_y);
}

void view_scroll_position(int32_t* x, int32_t* y) {
    if (fkiss_hooks.scroll_position) {
        fkiss_hooks.scroll_position(x, y);
        return;
    }
    *x = g_view.scroll_x;
    *y = g_view.scroll_y;
}

} // namespace tolven
