// Set and palette switching: the set on show, its palette group, the Set and Colour menu
// actions, the set benchmark and Adjust Objects.
#pragma once

#include <cstdint>

#include "model/doll.h"

namespace tolven {

struct ScriptScene;

// The lowest set the doll uses, 0 when it uses none.
int32_t first_used_set(const Doll& d);

// Makes `set` current without events or repaint (each set keeps its own drag history). A set
// outside 0-9 does nothing.
void switch_set(ScriptScene& st, int32_t set);

// Shows a set: switch_set, then "set" and (when the group differs) "col" events, the palette
// and a full repaint. The set on show, or one outside 0-9, does nothing.
void show_set(ScriptScene& st, int32_t set);

// Shows a palette group: the current set takes `group` from now on, "col" is raised and the
// picture shows the group. The group on show, or one outside 0-9, does nothing.
void show_group(ScriptScene& st, int32_t group);

// Next and previous used set (no wrap-around), next (below max_groups) and previous palette
// group; each goes through show_set or show_group. Nothing when there is none.
void next_set(ScriptScene& st);
void previous_set(ScriptScene& st);
void next_group(ScriptScene& st);
void previous_group(ScriptScene& st);

// Adjust Objects from set `from`: objects of cels shown in both sets take that set's position
// in the current set; then the playfield is re-composited. Nothing for the set on show or a
// set outside 0-9.
void adjust_objects_from(ScriptScene& st, int32_t from);

// Adjust Objects, all sets: each cel's object takes, in every later set the cel is in, its
// position in the first set the cel is in. Cannot fail.
void adjust_objects_all(ScriptScene& st);

// The Set menu's Test: shows every used set (and set 0 again when used), timing it, and writes
// the result to the doll's trace sink. Returns the number of sets counted.
int32_t set_benchmark(ScriptScene& st);

} // namespace tolven
