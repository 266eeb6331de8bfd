// The Edit and View menu actions of pointer interaction: undo and redo of drags, initial
// positions, and the toggles.
#include "fkiss/dispatch.h"
#include "fkiss/drag_history.h"
#include "play/object_ops.h"
#include "play/pointer.h"
#include "play/stage.h"
#include "render/compositor.h"

namespace tolven {

namespace {

bool set_ok(Stage& st) {
    return st.current_set >= 0 && st.current_set < kSets;
}

// Moves the entry's object to the entry's position (clamped, collisions checked) and leaves
// the position it had in the entry. A body carries its followers along when `followers`.
void swap_with_entry(Stage& st, MoveRecord* e, bool followers) {
    DollObject* o = e->obj;
    if (!o) return;
    const int16_t was_x = o->x[st.current_set], was_y = o->y[st.current_set];
    if (followers && o->body) {
        collect_followers(st, o);
        Rect pending;
        move_followers(st, e->x - was_x, e->y - was_y, &pending);
        if (!pending.empty())
            render_rect(st, pending.left, pending.top, pending.right, pending.bottom);
    }
    move_object_clamped(st, o, e->x, e->y, nullptr, true);
    e->x = was_x;
    e->y = was_y;
}

} // namespace

void undo_drag(Stage& st) {
    if (st.drag.cur_obj || !set_ok(st)) return;
    if (MoveRecord* e = move_history_undo(st.history[st.current_set])) {
        if (st.doll.edit_mode) st.doll.modified = true; // an edit in edit mode
        swap_with_entry(st, e, true);
    }
}

void redo_drag(Stage& st) {
    if (st.drag.cur_obj || !set_ok(st)) return;
    if (MoveRecord* e = move_history_redo(st.history[st.current_set])) {
        if (st.doll.edit_mode) st.doll.modified = true;
        swap_with_entry(st, e, false);
    }
}

void restore_initial_positions(Stage& st) {
    if (st.drag.cur_obj || !set_ok(st)) return;
    for (DollObject* o : doll_objects(st.doll)) {
        o->x[st.current_set] = o->x0[st.current_set];
        o->y[st.current_set] = o->y0[st.current_set];
    }
    if (st.doll.edit_mode) st.doll.modified = true;
    render_all_now(st);
}

void set_auto_scroll(Stage& st, bool on) {
    st.pointer.auto_scroll = on;
}

void set_raw_comment(Stage& st, bool on) {
    st.pointer.raw_comment = on;
}

void set_auto_adjust(Stage& st, bool on) {
    st.pointer.auto_adjust = on;
}

void set_allow_out_of_border(Stage& st, bool on) {
    if (st.pointer.allow_out_of_border == on) return;
    st.pointer.allow_out_of_border = on;
    int32_t changed = 0;
    for (DollObject* o : doll_objects(st.doll)) changed += keep_in_playfield(st, o);
    if (changed) render_all_now(st);
}

} // namespace tolven
