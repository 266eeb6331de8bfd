#include "render/pointer.h"

#include <algorithm>
#include <new>

#include "fkiss/dispatch.h"
#include "fkiss/drag_history.h"
#include "fkiss/hooks.h"
#include "fkiss/keywords.h"
#include "fkiss/viewport.h"
#include "model/trace.h"
#include "render/compositor.h"
#include "render/hit_test.h"
#include "render/scroll.h"
#include "render/status.h"
#include "render/view_hooks.h"
#include "render/view_state.h"

namespace tolven {

DragState drag;
PointerSettings pointer_settings;

namespace {

bool set_ok() {
    return current_set >= 0 && current_set < kSets;
}

int16_t to16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

Point position(const DollObject& o) {
    return {o.x[current_set], o.y[current_set]};
}

void paint_now() {
    const Host& h = host();
    if (h.paint_now) h.paint_now(h.user);
}

// Re-composites the extents of an object at two origins and paints at once.
void redraw_between(const DollObject& o, Point a, Point b) {
    int64_t l = int64_t(std::min(a.x, b.x)) + o.min_x, t = int64_t(std::min(a.y, b.y)) + o.min_y;
    int64_t r = int64_t(std::max(a.x, b.x)) + o.w, btm = int64_t(std::max(a.y, b.y)) + o.h;
    if (o.min_x == kNoMinimum || o.min_y == kNoMinimum) return;
    render_rect(static_cast<int32_t>(std::clamp<int64_t>(l, INT32_MIN, INT32_MAX)),
                static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)),
                static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX)),
                static_cast<int32_t>(std::clamp<int64_t>(btm, INT32_MIN, INT32_MAX)));
    paint_now();
}

void capture(bool on) {
    if (view_hooks.capture) view_hooks.capture(on);
}

uint32_t ptr32(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// The drag of the current set's history: a new entry after the current one (or the newer
// one already there, which cuts off the redo path), holding the object and where it began.
void record_drag(DollObject* obj) {
    MoveHistory& h = move_history;
    if (!h.sentinel) {
        h.sentinel = new (std::nothrow) MoveRecord;
        if (!h.sentinel) return;
        h.current = h.newest = h.sentinel;
    }
    MoveRecord* next = h.current->newer;
    if (!next) {
        next = new (std::nothrow) MoveRecord;
        if (!next) return; // without memory the drag is not recorded
        next->older = h.current;
        h.current->newer = next;
    }
    h.current = h.newest = next;
    next->obj = obj;
    next->x = to16(drag.start.x);
    next->y = to16(drag.start.y);
}

// Moves the view by scroll units with an immediate repaint and returns the change of the
// visible origin in window pixels.
Point scroll_now(int32_t dx, int32_t dy) {
    int32_t ox = view.scroll_x, oy = view.scroll_y;
    scroll_by(dx, dy, true, true);
    return {view.scroll_x - ox, view.scroll_y - oy};
}

// One axis of the auto-scroll: the scroll (scroll units) that brings the dragged object's
// leading edge into the visible area [lo, hi), at most one step.
int64_t follow_axis(int64_t step, int64_t origin, int64_t size, int64_t map, int64_t lo, int64_t hi,
                    int64_t unit) {
    if (step > 0) {
        int64_t edge = std::min((origin + size) * unit, map * unit);
        if (edge > hi) return std::min(step * unit, edge - hi);
    } else if (step < 0) {
        int64_t edge = std::max<int64_t>(origin * unit, 0);
        if (edge < lo) return std::max(step * unit, edge - lo);
    }
    return 0;
}

void auto_scroll(const DollObject& o, Point from, Point to) {
    const int64_t unit = view.zoom_factor > 0 ? view.zoom_factor : 1;
    const uint32_t z = view.zoom ? view.zoom : 4;
    int64_t vw = view.client_width, vh = view.client_height;
    if (z < 4) {
        vw = vw * 4 / z;
        vh = vh * 4 / z;
    }
    const ScrollState& s = scroll_state;
    int64_t dx =
        follow_axis(int64_t(to.x) - from.x, to.x, o.w, doll.map_width, s.h.pos, s.h.pos + vw, unit);
    int64_t dy = follow_axis(int64_t(to.y) - from.y, to.y, o.h, doll.map_height, s.v.pos,
                             s.v.pos + vh, unit);
    if (!dx && !dy) return;
    Point moved = scroll_now(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    // The content moved under the pointer: the pointer follows so that it stays on the object.
    if ((moved.x || moved.y) && view_hooks.move_pointer)
        view_hooks.move_pointer(-moved.x, -moved.y);
}

} // namespace

Point client_to_playfield(int32_t x, int32_t y) {
    const int64_t z = view.zoom ? view.zoom : 4;
    return {static_cast<int32_t>(int64_t(x) * 4 / z + view.scroll_image_x),
            static_cast<int32_t>(int64_t(y) * 4 / z + view.scroll_image_y)};
}

void View_OnLButtonDown(int32_t x, int32_t y, uint32_t keys) {
    const Point p = client_to_playfield(x, y);
    capture(true);
    drag.button_down = true;
    if (pointer_settings.select_mode) {
        if (view_hooks.select_point) view_hooks.select_point(kSelectDown, p.x, p.y);
        return;
    }
    drag.last_point = p;
    drag.cur_obj = nullptr;
    Cel* c = hit_test(p.x, p.y);
    if (view_hooks.highlight) view_hooks.highlight(c);
    if (c && set_ok()) {
        DollObject* o = c->obj;
        drag.cur_obj = o;
        status_show_object(*o);
        drag.bounds_lo_x = 0;
        drag.bounds_lo_y = 0;
        drag.bounds_hi_x = doll.map_width - o->w0;
        drag.bounds_hi_y = doll.map_height - o->h0;
        drag.group_drag = o->body && (keys & kKeyShift);
        if (drag.group_drag) collect_followers(o);
        drag.start = position(*o);
        drag.catched_cell = c;
        drag.pressed_cel = c;
        drag.drag_moved = false;
        trace_printf("View_OnLButtonDown: fix=%d, max_fix=%d\n", o->fix, doll.max_fix);
        if (o->fix >= doll.max_fix && !drag.group_drag) drag.catched_cell = nullptr;
    }
    if (c) raise_event(kEvPress, EventArg::of_cel(c));
    if (!drag.catched_cell || !drag.cur_obj) return;
    drag.catch_point = p;
    if (drag.cur_obj->fix != 0) raise_event(kEvFixCatch, EventArg::of_cel(c));
    if (drag.catched_cell && drag.cur_obj) raise_event(kEvCatch, EventArg::of_cel(c));
    if (drag.cur_obj && fkiss_hooks.collision_snapshot)
        fkiss_hooks.collision_snapshot(drag.cur_obj);
}

void View_OnMouseMove(int32_t x, int32_t y, uint32_t keys) {
    Point p = client_to_playfield(x, y);
    if (pointer_settings.select_mode) {
        if (view_hooks.select_point) view_hooks.select_point(kSelectMove, p.x, p.y);
        return;
    }
    if (!(keys & kKeyLButton) || !drag.button_down || !set_ok()) return;
    DollObject* o = drag.cur_obj;
    if (!drag.catched_cell || !o) {
        // Panning: the point grabbed comes back under the pointer. The step is in image
        // pixels, so it is converted to scroll units.
        const int64_t zf = view.zoom_factor > 0 ? view.zoom_factor : 1;
        int64_t dx = (int64_t(drag.last_point.x) - p.x) * zf;
        int64_t dy = (int64_t(drag.last_point.y) - p.y) * zf;
        scroll_by(static_cast<int32_t>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX)),
                  static_cast<int32_t>(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX)), true, true);
        return;
    }
    drag.drag_moved = true;
    status_show_object(*o);

    // A fixed object gives r pixels sideways and downwards, never upwards.
    const bool fixed = o->fix != 0 && !o->body;
    bool limited = false;
    if (fixed) {
        int64_t give = std::min<int64_t>(o->fix0, 64);
        int64_t r = (give - std::min<int64_t>(give, o->fix)) / 4;
        int64_t cx = drag.catch_point.x, cy = drag.catch_point.y;
        int64_t lx = std::clamp<int64_t>(p.x, cx - r, cx + r);
        int64_t ly = std::clamp<int64_t>(p.y, cy, cy + r);
        limited = lx != p.x || ly != p.y;
        p = {static_cast<int32_t>(lx), static_cast<int32_t>(ly)};
    }

    const Point from = position(*o);
    int64_t nx = int64_t(from.x) + p.x - drag.last_point.x;
    int64_t ny = int64_t(from.y) + p.y - drag.last_point.y;
    if (!pointer_settings.allow_out_of_border) {
        nx = std::max<int64_t>(std::min<int64_t>(nx, drag.bounds_hi_x), drag.bounds_lo_x);
        ny = std::max<int64_t>(std::min<int64_t>(ny, drag.bounds_hi_y), drag.bounds_lo_y);
    }
    const Point to{to16(nx), to16(ny)};
    const Point effective{drag.last_point.x + (to.x - from.x), drag.last_point.y + (to.y - from.y)};
    o->x[current_set] = static_cast<int16_t>(to.x);
    o->y[current_set] = static_cast<int16_t>(to.y);

    if (o->min_x != kNoMinimum && o->min_y != kNoMinimum) {
        Rect r{static_cast<int32_t>(std::min(from.x, to.x) + int64_t(o->min_x)),
               static_cast<int32_t>(std::min(from.y, to.y) + int64_t(o->min_y)),
               static_cast<int32_t>(std::max(from.x, to.x) + int64_t(o->w)),
               static_cast<int32_t>(std::max(from.y, to.y) + int64_t(o->h))};
        if (drag.group_drag) move_followers(to.x - from.x, to.y - from.y, &r);
        render_rect(r.left, r.top, r.right, r.bottom);
        paint_now();
    }

    if (pointer_settings.auto_scroll) auto_scroll(*o, from, to);

    if (fixed && limited)
        pesi();
    else
        drag.last_point = effective;
}

void pesi() {
    DollObject* o = drag.cur_obj;
    if (!o || !drag.catched_cell || !set_ok()) return;
    trace_printf("pesi: fix=%d", o->fix);
    if (drag.drag_moved) {
        // Negative fixes (from "setfix") loosen as unsigned numbers.
        uint32_t f = static_cast<uint32_t>(o->fix);
        o->fix = static_cast<int32_t>((f >> 1) + (f >> 2) + (f >> 3) + (f >> 4) + (f >> 5));
    }
    Point at = position(*o);
    trace_printf("->%d, cur_obj=(%d,%d), Start=(%d,%d)\n", o->fix, at.x, at.y, drag.start.x,
                 drag.start.y);
    Cel* c = drag.catched_cell;
    if (o->fix == 0) {
        raise_event(kEvUnfix, EventArg::of_cel(c));
        return;
    }
    if (!(at == drag.start)) {
        o->x[current_set] = to16(drag.start.x);
        o->y[current_set] = to16(drag.start.y);
        redraw_between(*o, at, drag.start);
    }
    raise_event(kEvFixDrop, EventArg::of_cel(c));
    raise_event(kEvDrop, EventArg::of_cel(c));
    drag.catched_cell = nullptr;
    drag.cur_obj = nullptr;
    drag.button_down = false;
}

void View_OnLButtonUp() {
    trace_printf("View_OnLButtonUp: cur_obj=%08X, catched_cell=%08X\n", ptr32(drag.cur_obj),
                 ptr32(drag.catched_cell));
    if (drag.catched_cell && drag.cur_obj && drag.cur_obj->fix != 0 && !drag.cur_obj->body) pesi();
    if (drag.catched_cell && drag.cur_obj) {
        Cel* c = drag.catched_cell;
        DollObject* o = drag.cur_obj;
        drag.catched_cell = nullptr;
        if (!o->body) auto_adjust(o);
        if (o->fix != 0) raise_event(kEvFixDrop, EventArg::of_cel(c));
        raise_event(kEvDrop, EventArg::of_cel(c));
        if (drag.cur_obj && fkiss_hooks.collision_check) fkiss_hooks.collision_check(drag.cur_obj);
    }
    if (Cel* c = drag.pressed_cel) {
        drag.pressed_cel = nullptr;
        raise_event(kEvRelease, EventArg::of_cel(c));
    }
    if (DollObject* o = drag.cur_obj; o && set_ok() && !(position(*o) == drag.start))
        record_drag(o);
    if (status_sink) status_sink("");
    drag.cur_obj = nullptr;
    drag.button_down = false;
    capture(false);
}

void pointer_cancel() {
    if (DollObject* o = drag.cur_obj; o && !o->body)
        move_object(o, drag.start.x, drag.start.y, nullptr, false);
    View_OnLButtonUp();
}

void pointer_reset() {
    drag = DragState{};
}

void collect_followers(DollObject* body) {
    drag.followers = nullptr;
    if (!body || !set_ok()) return;
    const int s = current_set;
    const int64_t bx = body->x[s], by = body->y[s];
    for (DollObject* o = doll.objects; o; o = o->next) {
        if (o == body) continue;
        if (o->w >= doll.map_width || o->h >= doll.map_height) continue;
        const int64_t ox = o->x[s], oy = o->y[s];
        if (!(bx + body->w > ox + o->min_x && ox + o->w > bx + body->min_x &&
              by + body->h > oy + o->min_y && oy + o->h > by + body->min_y))
            continue;
        bool shown = false;
        for (const Cel* c = o->cel; c && !shown; c = c->sib) shown = c->sets[s] != 0;
        if (!shown) continue;
        const int64_t dx = ox - bx, dy = oy - by;
        for (int i = 0; i < kSets; ++i) {
            if (int64_t(o->x0[i]) - body->x0[i] != dx || int64_t(o->y0[i]) - body->y0[i] != dy)
                continue;
            auto narrow = [](int32_t& v, int64_t limit, bool up) {
                if (up ? limit > v : limit < v) v = static_cast<int32_t>(limit);
            };
            narrow(drag.bounds_lo_x, -dx, true);
            narrow(drag.bounds_lo_y, -dy, true);
            narrow(drag.bounds_hi_x, doll.map_width - (dx + o->w0), false);
            narrow(drag.bounds_hi_y, doll.map_height - (dy + o->h0), false);
            o->follow_next = drag.followers;
            drag.followers = o;
            o->follow_leader = body;
            break;
        }
    }
}

void move_followers(int32_t dx, int32_t dy, Rect* pending) {
    if (!set_ok()) return;
    for (DollObject* f = drag.followers; f; f = f->follow_next)
        move_object(f, f->x[current_set] + dx, f->y[current_set] + dy, pending, false);
}

void auto_adjust(DollObject* obj) {
    if (!pointer_settings.auto_adjust || !obj || !set_ok()) return;
    const Point at = position(*obj);
    for (int k = -1; k < kSets; ++k) {
        int s = k < 0 ? current_set : k;
        if (k >= 0 && k == current_set) continue;
        if (obj->x0[s] == 0 && obj->y0[s] == 0) continue;
        int64_t tx = obj->x0[s], ty = obj->y0[s];
        if (const DollObject* l = obj->follow_leader) {
            tx += int64_t(l->x[current_set]) - l->x0[s];
            ty += int64_t(l->y[current_set]) - l->y0[s];
        }
        int64_t ax = std::abs(at.x - tx), ay = std::abs(at.y - ty);
        if (ax < int64_t(obj->w) - obj->min_x && ay < int64_t(obj->h) - obj->min_y &&
            ax < std::abs(drag.start.x - tx) && ay < std::abs(drag.start.y - ty)) {
            move_object_clamped(obj, static_cast<int32_t>(tx), static_cast<int32_t>(ty), nullptr,
                                false);
            return;
        }
    }
}

namespace {

void hook_fit_frame(int32_t w, int32_t h) {
    fit_frame(w, h, true);
}
void hook_scroll_by_limited(int32_t dx, int32_t dy) {
    scroll_by_limited(dx, dy, false, false);
}
void hook_scroll_position(int32_t* x, int32_t* y) {
    *x = view.scroll_image_x;
    *y = view.scroll_image_y;
}

} // namespace

void pointer_install_fkiss_hooks() {
    fkiss_hooks.cancel_capture = View_OnLButtonUp;
    fkiss_hooks.pointer_reset = pointer_reset;
    fkiss_hooks.fit_frame = hook_fit_frame;
    fkiss_hooks.scroll_by_limited = hook_scroll_by_limited;
    fkiss_hooks.scroll_position = hook_scroll_position;
}

} // namespace tolven
