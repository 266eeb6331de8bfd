// Event dispatch: finding the handlers of an event and carrying out their actions, and the
// one way objects are moved at run time.
#pragma once

#include <cstdint>
#include <vector>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

struct ScriptScene;

// The argument an event is raised with: a number (alarm, set, group, version), a cel
// (pointer events), an object ("unfix" raised by "setfix") or nothing.
struct EventArg {
    int32_t number = 0;
    Cel* cel = nullptr;
    DollObject* object = nullptr;
    static EventArg none() { return {}; }
    static EventArg of_number(int32_t n) { return {n, nullptr, nullptr}; }
    static EventArg of_cel(Cel* c) { return {0, c, nullptr}; }
    static EventArg of_object(DollObject* o) { return {0, nullptr, o}; }
};

// Runs every matching handler of `event_list`, in list order (found through the handler index)
// (outer form: refreshes `event_clock` from the host clock when nothing is being dispatched). A
// dispatch nested more than 64 deep, or after 1000 nested dispatches of one outer dispatch, is
// dropped. Cannot fail.
void raise_event(ScriptScene& st, int32_t code, EventArg arg = EventArg::none());

// The nested form, used by alarms: leaves `event_clock` as the caller set it. Cannot fail.
void raise_event_nested(ScriptScene& st, int32_t code, EventArg arg = EventArg::none());

// Carries out an action list in order; with `redraw` 1 the changed area is composited and
// painted at the end, with 0 the caller repaints everything itself. Cannot fail.
void run_actions(ScriptScene& st, const std::vector<FkissAction>& actions, int32_t redraw);

// Adds a changed rectangle to the pending one: overlapping rectangles are joined, a far one
// sends the pending rectangle to the compositor and takes its place. Empty ones are ignored.
void add_pending_rect(ScriptScene& st, Rect* pending, const Rect& r);

// The cel's rectangle on the playfield in the current set (empty for a cel without object).
Rect cel_rect(const ScriptScene& st, const Cel& cel);

// Moves an object to (x, y) in the current set and adds the old and new extents to
// `pending` (or composites them at once without one); with `check` the collisions of the
// object are evaluated. Moves nested deeper than five are dropped. Cannot fail.
void move_object(ScriptScene& st, DollObject* obj, int32_t x, int32_t y, Rect* pending, bool check);

// move_object after moving (x, y) by the least that keeps the object's visible pixels inside
// the playfield (model/placement.h). Cannot fail.
void move_object_clamped(ScriptScene& st, DollObject* obj, int32_t x, int32_t y, Rect* pending,
                         bool check);

} // namespace tolven
