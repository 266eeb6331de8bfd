#include "fkiss/viewport.h"

#include "fkiss/script_scene.h"
#include "model/doll.h"
#include "render/view_state.h"

namespace tolven {

namespace {

// The change of one axis that keeps [pos, pos + size) inside [0, limit).
int32_t limit_step(int32_t pos, int32_t step, int32_t size, int32_t limit) {
    int64_t to = static_cast<int64_t>(pos) + step;
    if (to < 0) to = 0;
    if (to + size > limit) to = static_cast<int64_t>(limit) - size;
    if (to < 0) to = 0; // a view larger than the playfield stays at its origin
    return static_cast<int32_t>(to - pos);
}

} // namespace

void viewport_reset(ScriptScene& st) {
    const Doll& d = st.doll;
    st.viewport = Rect{0, 0, d.map_width, d.map_height};
    st.windowless = WindowlessView{0, 0, d.map_width, d.map_height};
    st.view_reset();
}

void view_fit(ScriptScene& st, int32_t width, int32_t height) {
    st.fit_view(width, height);
}

void view_scroll_limited(ScriptScene& st, int32_t dx, int32_t dy) {
    st.scroll_view_by(dx, dy);
}

void view_scroll_position(const ScriptScene& st, int32_t* x, int32_t* y) {
    st.view_position(x, y);
}

void ScriptScene::view_reset() {
    view.scroll_x = view.scroll_y = 0;
    view.scroll_image_x = view.scroll_image_y = 0;
}

// Without a window the host is asked for that many window pixels at the view's zoom.
void ScriptScene::fit_view(int32_t width, int32_t height) {
    windowless.width = width;
    windowless.height = height;
    int64_t z = view.zoom;
    host->resize_view(static_cast<int32_t>(width * z / 4), static_cast<int32_t>(height * z / 4));
}

void ScriptScene::scroll_view_by(int32_t dx, int32_t dy) {
    WindowlessView& v = windowless;
    dx = limit_step(v.scroll_x, dx, v.width, doll.map_width);
    dy = limit_step(v.scroll_y, dy, v.height, doll.map_height);
    if (dx == 0 && dy == 0) return;
    v.scroll_x += dx;
    v.scroll_y += dy;
    // The compositor's invalidation follows the scroll offsets of the view state.
    view.scroll_image_x = v.scroll_x;
    view.scroll_image_y = v.scroll_y;
    view.scroll_x = static_cast<int32_t>(int64_t(v.scroll_x) * view.zoom / 4);
    view.scroll_y = static_cast<int32_t>(int64_t(v.scroll_y) * view.zoom / 4);
    host->scroll_view(view.scroll_x, view.scroll_y);
}

void ScriptScene::view_position(int32_t* x, int32_t* y) const {
    *x = windowless.scroll_x;
    *y = windowless.scroll_y;
}

} // namespace tolven
