#include "play/object_ops.h"

#include <algorithm>

#include "fkiss/dispatch.h"
#include "model/placement.h"
#include "play/hit_test.h"
#include "play/stage.h"
#include "render/compositor.h"

namespace tolven {

namespace {

int16_t to16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// Puts c into the draw order at position `at` (drawn over the cel that was there), at the
// very back when `at` is past the end.
void insert_at(Stage& st, Cel* c, size_t at) {
    std::vector<Cel*>& cels = st.doll.cels;
    cels.insert(cels.begin() + static_cast<ptrdiff_t>(std::min(at, cels.size())), c);
}

} // namespace

int32_t keep_in_playfield(Stage& st, DollObject* obj) {
    if (!obj || st.pointer.allow_out_of_border) return 0;
    int32_t changed = 0;
    for (int s = 0; s < kSets; ++s) {
        int16_t x = obj->x[s], y = obj->y[s];
        place_object(*obj, st.doll.map_width, st.doll.map_height, x, y);
        changed += (x != obj->x[s]) + (y != obj->y[s]);
        obj->x[s] = x;
        obj->y[s] = y;
    }
    return changed;
}

void set_cel_offset(Stage& st, Cel* cel, int32_t x0, int32_t y0, Rect* pending) {
    if (!cel || !cel->obj) return;
    Rect r = cel_rect(st, *cel);
    const int32_t dx = x0 - cel->x0, dy = y0 - cel->y0;
    (dx > 0 ? r.right : r.left) += dx;
    (dy > 0 ? r.bottom : r.top) += dy;
    cel->x += dx;
    cel->y += dy;
    cel->x0 = x0;
    cel->y0 = y0;
    object_extents_compute(*cel->obj);
    cel->flags |= kCelRewriteHead;
    st.doll.modified = true;
    keep_in_playfield(st, cel->obj);
    if (pending) {
        if (pending->empty()) {
            *pending = r;
        } else if (!r.empty()) {
            pending->left = std::min(pending->left, r.left);
            pending->top = std::min(pending->top, r.top);
            pending->right = std::max(pending->right, r.right);
            pending->bottom = std::max(pending->bottom, r.bottom);
        }
    } else {
        render_rect(st, r.left, r.top, r.right, r.bottom);
    }
}

void shift_object(Stage& st, DollObject* obj, int32_t dx, int32_t dy) {
    if (!obj) return;
    for (int s = 0; s < kSets; ++s) {
        obj->x[s] = to16(int64_t(obj->x[s]) + dx);
        obj->y[s] = to16(int64_t(obj->y[s]) + dy);
    }
    keep_in_playfield(st, obj);
}

void restack_held_cel(Stage& st, int32_t x, int32_t y) {
    Cel* held = st.drag.caught_cel;
    Cel* c = hit_test(st, x, y);
    if (!held || !c) return;
    cel_list_remove(st.doll, held);
    if (c != held) {
        // Directly over the cel under the pointer.
        insert_at(st, held, static_cast<size_t>(cel_list_index(st.doll, c)));
    } else {
        // Directly under the cel the held one covered; at the back when there is none.
        Cel* behind = hit_test(st, x, y);
        insert_at(st, held,
                  behind ? static_cast<size_t>(cel_list_index(st.doll, behind)) + 1
                         : st.doll.cels.size());
    }
    held->ordinal = 0;
    st.doll.modified = true;
    Rect r = cel_rect(st, *held);
    render_rect(st, r.left, r.top, r.right, r.bottom);
}

void object_extents_compute(DollObject& o) {
    o.w = o.h = o.w0 = o.h0 = 0;
    o.min_x = o.min_y = o.min_x0 = o.min_y0 = kNoMinimum;
    for (const Cel* c : object_cels(o)) {
        o.w = std::max(o.w, c->x + c->w);
        o.h = std::max(o.h, c->y + c->h);
        o.w0 = std::max(o.w0, c->x0 + c->w0);
        o.h0 = std::max(o.h0, c->y0 + c->h0);
        o.min_x = std::min(o.min_x, c->x);
        o.min_y = std::min(o.min_y, c->y);
        o.min_x0 = std::min(o.min_x0, c->x0);
        o.min_y0 = std::min(o.min_y0, c->y0);
    }
}

} // namespace tolven
