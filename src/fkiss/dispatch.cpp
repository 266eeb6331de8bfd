#include "fkiss/dispatch.h"

#include <algorithm>

#include "fkiss/actions.h"
#include "fkiss/hooks.h"
#include "fkiss/keywords.h"
#include "fkiss/runtime.h"
#include "model/doll.h"
#include "render/compositor.h"

namespace tolven {

namespace {

constexpr int32_t kMaxMoveDepth = 5;

// Handlers that raise each other without end ("set" 1 changing to set 2 and back, "unfix"
// setting a fix that is taken away again) would exhaust the stack, and with several such
// handlers the work grows exponentially with the depth. Dispatches nested deeper than
// kMaxDispatchDepth, or beyond kMaxNestedDispatches within one outer dispatch, are dropped
// without a message, as deep moves are.
constexpr int32_t kMaxDispatchDepth = 64;

// Whether a handler runs for this argument, and with which redraw flag.
bool handler_matches(const FkissEvent& ev, const EventArg& arg, int32_t* redraw) {
    switch (ev.code) {
    case kEvInitialize:
        *redraw = 0;
        return true;
    case kEvBegin:
    case kEvEnd:
        *redraw = 1;
        return true;
    case kEvAlarm:
    case kEvCol:
        *redraw = 1;
        return ev.target_kind == kArgNumber && ev.target_number == arg.number;
    case kEvSet:
        *redraw = fkiss_runtime.set_event_redraw;
        return ev.target_kind == kArgNumber && ev.target_number == arg.number;
    case kEvVersion:
        *redraw = 0;
        return ev.target_kind == kArgNumber && arg.number >= ev.target_number;
    case kEvPress:
    case kEvRelease:
    case kEvCatch:
    case kEvDrop:
    case kEvFixCatch:
    case kEvFixDrop:
    case kEvUnfix: {
        *redraw = 1;
        if (!ev.target_ptr || ev.target_kind == kArgNone) return false;
        if (arg.cel && ev.target_ptr == arg.cel) return true;
        DollObject* owner = arg.object ? arg.object : arg.cel ? arg.cel->obj : nullptr;
        return ev.target_kind == kArgObject && owner && ev.target_ptr == owner;
    }
    default:
        return false;
    }
}

void dispatch(int32_t code, const EventArg& arg) {
    if (fkiss_runtime.dispatch_depth == 0)
        fkiss_runtime.nested_dispatches = 0;
    else if (fkiss_runtime.dispatch_depth >= kMaxDispatchDepth ||
             ++fkiss_runtime.nested_dispatches > kMaxNestedDispatches)
        return;
    ++fkiss_runtime.dispatch_depth;
    for (FkissEvent* ev = doll.event_list; ev; ev = ev->next) {
        if (ev->code != code) continue;
        int32_t redraw = 0;
        if (handler_matches(*ev, arg, &redraw)) run_actions(doll, ev->actions, redraw);
    }
    --fkiss_runtime.dispatch_depth;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.right > b.left && a.bottom > b.top && b.right > a.left && b.bottom > a.top;
}

// Object extent at (x, y): (x + min_x, y + min_y) to (x + w, y + h); empty without cels.
Rect extent_at(const DollObject& obj, int32_t x, int32_t y) {
    if (obj.min_x == kNoMinimum || obj.min_y == kNoMinimum) return {};
    return Rect{x + obj.min_x, y + obj.min_y, x + obj.w, y + obj.h};
}

} // namespace

void raise_event(int32_t code, EventArg arg) {
    if (fkiss_runtime.dispatch_depth == 0 && host().clock_ms)
        fkiss_runtime.event_clock = host().clock_ms(host().user);
    dispatch(code, arg);
}

void raise_event_nested(int32_t code, EventArg arg) {
    dispatch(code, arg);
}

void run_actions(Doll& d, FkissAction* first, int32_t redraw) {
    Rect pending;
    for (FkissAction* a = first; a; a = a->next) action_apply(d, *a, &pending, redraw);
    if (redraw == 1) {
        if (!pending.empty()) render_rect(pending.left, pending.top, pending.right, pending.bottom);
        if (host().paint_now) host().paint_now(host().user);
    }
}

void add_pending_rect(Rect* pending, const Rect& r) {
    if (r.empty()) return;
    // An empty pending rectangle simply becomes r (joining it would stretch r to the origin).
    if (pending->empty()) {
        *pending = r;
        return;
    }
    if (overlaps(r, *pending)) {
        pending->left = std::min(pending->left, r.left);
        pending->top = std::min(pending->top, r.top);
        pending->right = std::max(pending->right, r.right);
        pending->bottom = std::max(pending->bottom, r.bottom);
        return;
    }
    render_rect(pending->left, pending->top, pending->right, pending->bottom);
    *pending = r;
}

Rect cel_rect(const Cel& cel) {
    if (!cel.obj || current_set < 0 || current_set >= kSets) return {};
    int32_t ox = cel.obj->x[current_set], oy = cel.obj->y[current_set];
    return Rect{ox + cel.x, oy + cel.y, ox + cel.x + cel.w, oy + cel.y + cel.h};
}

void move_object(DollObject* obj, int32_t x, int32_t y, Rect* pending, bool check) {
    if (!obj || current_set < 0 || current_set >= kSets) return;
    if (++fkiss_runtime.move_depth > kMaxMoveDepth) {
        --fkiss_runtime.move_depth;
        return;
    }
    Rect old_rect = extent_at(*obj, obj->x[current_set], obj->y[current_set]);
    if (check && fkiss_hooks.collision_snapshot) fkiss_hooks.collision_snapshot(obj);
    obj->x[current_set] = static_cast<int16_t>(x);
    obj->y[current_set] = static_cast<int16_t>(y);
    Rect new_rect = extent_at(*obj, obj->x[current_set], obj->y[current_set]);
    if (check && fkiss_hooks.collision_check) fkiss_hooks.collision_check(obj);
    Rect local;
    Rect* target = pending ? pending : &local;
    add_pending_rect(target, old_rect);
    add_pending_rect(target, new_rect);
    if (!pending && !local.empty()) render_rect(local.left, local.top, local.right, local.bottom);
    --fkiss_runtime.move_depth;
}

void move_object_clamped(DollObject* obj, int32_t x, int32_t y, Rect* pending, bool check) {
    if (!obj) return;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (static_cast<int64_t>(x) + obj->w0 > doll.map_width) x = doll.map_width - obj->w0;
    if (static_cast<int64_t>(y) + obj->h0 > doll.map_height) y = doll.map_height - obj->h0;
    move_object(obj, x, y, pending, check);
}

} // namespace tolven
