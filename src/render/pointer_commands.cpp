// The Edit and View menu commands of pointer interaction: undo and redo of drags, initial
// position, and the toggles.
#include "fkiss/dispatch.h"
#include "fkiss/drag_history.h"
#include "render/compositor.h"
#include "render/object_ops.h"
#include "render/pointer.h"

namespace tolven {

namespace {

bool set_ok() {
    return current_set >= 0 && current_set < kSets;
}

// Moves the entry's object to the entry's position (clamped, collisions checked) and leaves
// the position it had in the entry. A body carries its followers along when `followers`.
void swap_with_entry(MoveRecord* e, bool followers) {
    DollObject* o = e->obj;
    if (!o) return;
    const int16_t was_x = o->x[current_set], was_y = o->y[current_set];
    if (followers && o->body) {
        collect_followers(o);
        Rect pending;
        move_followers(e->x - was_x, e->y - was_y, &pending);
        if (!pending.empty()) render_rect(pending.left, pending.top, pending.right, pending.bottom);
    }
    move_object_clamped(o, e->x, e->y, nullptr, true);
    e->x = was_x;
    e->y = was_y;
}

void undo() {
    MoveHistory& h = move_history;
    if (drag.cur_obj || !set_ok() || !h.current || h.current == h.sentinel) return;
    MoveRecord* e = h.current;
    swap_with_entry(e, true);
    h.current = e->older;
}

void redo() {
    MoveHistory& h = move_history;
    if (drag.cur_obj || !set_ok() || !h.current || h.current == h.newest) return;
    MoveRecord* e = h.current->newer;
    if (!e) return;
    h.current = e;
    swap_with_entry(e, false);
}

void initial_position() {
    if (drag.cur_obj || !set_ok()) return;
    for (DollObject* o = doll.objects; o; o = o->next) {
        o->x[current_set] = o->x0[current_set];
        o->y[current_set] = o->y0[current_set];
    }
    render_all_now();
}

void toggle_out_of_border() {
    pointer_settings.allow_out_of_border = !pointer_settings.allow_out_of_border;
    int32_t changed = 0;
    for (DollObject* o = doll.objects; o; o = o->next) changed += keep_in_playfield(o);
    if (changed) render_all_now();
}

} // namespace

bool pointer_command(int32_t command) {
    PointerSettings& s = pointer_settings;
    switch (command) {
    case kCmdUndo:
        undo();
        return true;
    case kCmdRedo:
        redo();
        return true;
    case kCmdInitialPosition:
        initial_position();
        return true;
    case kCmdAutoScroll:
        s.auto_scroll = !s.auto_scroll;
        return true;
    case kCmdRawComment:
        s.raw_comment = !s.raw_comment;
        return true;
    case kCmdAutoAdjust:
        s.auto_adjust = !s.auto_adjust;
        return true;
    case kCmdAllowOutOfBorder:
        toggle_out_of_border();
        return true;
    default:
        return false;
    }
}

bool pointer_command_checked(int32_t command) {
    const PointerSettings& s = pointer_settings;
    switch (command) {
    case kCmdAutoScroll:
        return s.auto_scroll;
    case kCmdRawComment:
        return s.raw_comment;
    case kCmdAutoAdjust:
        return s.auto_adjust;
    case kCmdAllowOutOfBorder:
        return s.allow_out_of_border;
    default:
        return false;
    }
}

} // namespace tolven
