#include "fkiss/pointer_events.h"

#include "fkiss/cel_groups.h"
#include "fkiss/dispatch.h"
#include "fkiss/event_index.h"
#include "fkiss/keywords.h"
#include "fkiss/runtime.h"
#include "fkiss/script_scene.h"
#include "fkiss/script_trace.h"

namespace tolven {

namespace {

constexpr uint32_t kPointerInside = 1;

bool inside_cel(const ScriptScene& st, const Cel& c, int32_t x, int32_t y) {
    if (!c.obj || (c.flags & kCelUnmapped) || !c.sets[st.current_set]) return false;
    Rect r = cel_rect(st, c);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool inside_target(ScriptScene& st, const EventTarget& t, int32_t x, int32_t y) {
    if (arg_is_number(t)) {
        for (const CelGroupMember& m : group_members(st, arg_number(t)))
            if (inside_cel(st, *m.cel, x, y)) return true;
        return false;
    }
    if (Cel* c = arg_cel(t)) return inside_cel(st, *c, x, y);
    if (DollObject* o = arg_object(t)) {
        for (Cel* c : object_cels(*o))
            if (inside_cel(st, *c, x, y)) return true;
    }
    return false;
}

// Runs one handler as a dispatch does.
void run_handler(ScriptScene& st, FkissEvent& ev) {
    FkissRuntime& rt = st.runtime;
    if (rt.dispatch_depth == 0) rt.event_clock = st.host->clock_ms();
    ++rt.dispatch_depth;
    trace_handler(st, ev);
    run_actions(st, ev.actions, 1);
    --rt.dispatch_depth;
}

void track(ScriptScene& st, int32_t code, int32_t x, int32_t y) {
    const std::vector<EventIndex::Entry>& list = event_handlers(st.handlers, st.doll, code, 0);
    for (size_t i = 0; i < list.size(); ++i) {
        FkissEvent& ev = *list[i].second;
        bool was = ev.overlap_state & kPointerInside;
        bool now = inside_target(st, ev.target, x, y);
        if (was == now) continue;
        ev.overlap_state = now ? kPointerInside : 0;
        if (now == (code == kEvMouseIn)) run_handler(st, ev);
    }
}

} // namespace

void script_pointer_moved(ScriptScene& st, int32_t x, int32_t y) {
    st.runtime.mouse_x = x;
    st.runtime.mouse_y = y;
    if (st.current_set < 0 || st.current_set >= kSets) return;
    track(st, kEvMouseIn, x, y);
    track(st, kEvMouseOut, x, y);
}

bool script_handles_key(ScriptScene& st, int32_t key) {
    return !event_handlers(st.handlers, st.doll, kEvKeyPress, static_cast<uint32_t>(key)).empty() ||
           !event_handlers(st.handlers, st.doll, kEvKeyRelease, static_cast<uint32_t>(key)).empty();
}

bool script_key(ScriptScene& st, int32_t key, bool down) {
    FkissRuntime& rt = st.runtime;
    if (key > 0 && static_cast<size_t>(key) < rt.keys_down.size())
        rt.keys_down[static_cast<size_t>(key)] = down;
    if (down) rt.last_key = key;
    bool handled = script_handles_key(st, key);
    raise_event(st, down ? kEvKeyPress : kEvKeyRelease, EventArg::of_number(key));
    return handled;
}

} // namespace tolven
