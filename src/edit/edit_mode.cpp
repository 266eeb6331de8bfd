#include "edit/edit_mode.h"

#include <algorithm>

#include "play/stage.h"
#include "render/view_state.h"

namespace tolven {

namespace {

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Repaints the window area of a rectangle's outline, one pixel wider on each side so that
// the dotted line drawn on its edge goes with it.
void repaint_outline(Stage& st, const Rect& w) {
    if (w.empty()) return;
    st.host->invalidate(Rect{clamp32(int64_t(w.left) - 1), clamp32(int64_t(w.top) - 1),
                             clamp32(int64_t(w.right) + 1), clamp32(int64_t(w.bottom) + 1)});
}

} // namespace

void edit_reset(EditState& e) {
    e.selection = Rect{};
    e.current_cel = nullptr;
}

bool edit_mode_toggle(Stage& st, EditState& e) {
    Doll& d = st.doll;
    if (!d.cnf_saveable) return false;
    // Off: the rectangle goes first; on: it is drawn once the mode is on.
    if (d.edit_mode) repaint_outline(st, focus_window_rect(st, e));
    d.edit_mode = !d.edit_mode;
    if (d.edit_mode) repaint_outline(st, focus_window_rect(st, e));
    return true;
}

bool select_mode_toggle(Stage& st, EditState& e) {
    if (st.pointer.select_mode) selection_move(st, e, Rect{});
    st.pointer.select_mode = !st.pointer.select_mode;
    return st.pointer.select_mode;
}

void selection_move(Stage& st, EditState& e, const Rect& r) {
    repaint_outline(st, selection_window_rect(st, e));
    e.selection = r;
    repaint_outline(st, selection_window_rect(st, e));
}

void selection_press(Stage& st, EditState& e, int32_t x, int32_t y) {
    selection_move(st, e, Rect{x, y, x, y});
}

void selection_drag(Stage& st, EditState& e, int32_t x, int32_t y) {
    Rect r = e.selection;
    r.right = std::clamp(x, 0, std::max(0, st.doll.map_width));
    r.bottom = std::clamp(y, 0, std::max(0, st.doll.map_height));
    selection_move(st, e, r);
}

Rect selection_normalised(const EditState& e) {
    const Rect& s = e.selection;
    return Rect{std::min(s.left, s.right), std::min(s.top, s.bottom), std::max(s.left, s.right),
                std::max(s.top, s.bottom)};
}

bool selection_get(Stage& st, EditState& e, Rect* out) {
    Rect r;
    if (st.pointer.select_mode) {
        r = selection_normalised(e);
        select_mode_toggle(st, e);
    } else {
        r = Rect{0, 0, st.doll.map_width, st.doll.map_height};
    }
    if (out) *out = r;
    return !r.empty();
}

void current_cel_set(Stage& st, EditState& e, Cel* cel) {
    if (e.current_cel == cel) return;
    repaint_outline(st, focus_window_rect(st, e));
    e.current_cel = cel;
    repaint_outline(st, focus_window_rect(st, e));
}

Rect cel_image_rect(const Stage& st, const Cel& c) {
    if (!c.obj || st.current_set < 0 || st.current_set >= kSets) return Rect{};
    const int64_t x = int64_t(c.obj->x[st.current_set]) + c.x;
    const int64_t y = int64_t(c.obj->y[st.current_set]) + c.y;
    return Rect{clamp32(x), clamp32(y), clamp32(x + c.w), clamp32(y + c.h)};
}

Rect image_to_window(const ViewState& v, const Rect& r) {
    const int64_t z = v.zoom ? v.zoom : 4;
    auto wx = [&](int32_t x) { return clamp32(int64_t(x) * z / 4 - v.scroll_x); };
    auto wy = [&](int32_t y) { return clamp32(int64_t(y) * z / 4 - v.scroll_y); };
    return Rect{wx(r.left), wy(r.top), wx(r.right), wy(r.bottom)};
}

Rect focus_window_rect(const Stage& st, const EditState& e) {
    if (!st.doll.edit_mode || !e.current_cel) return Rect{};
    return image_to_window(st.view, cel_image_rect(st, *e.current_cel));
}

Rect selection_window_rect(const Stage& st, const EditState& e) {
    if (!st.pointer.select_mode) return Rect{};
    return image_to_window(st.view, selection_normalised(e));
}

} // namespace tolven
