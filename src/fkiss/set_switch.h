// Set and palette switching: the set on show, its palette group, the Set and Colour menu
// commands, the set benchmark and Adjust Objects.
#pragma once

#include <cstdint>

#include "model/doll.h"

namespace tolven {

// Command identifiers of the set and palette commands.
inline constexpr int32_t kCmdSet0 = 120; // 120-129: set 0-9
inline constexpr int32_t kCmdSetBenchmark = 130;
inline constexpr int32_t kCmdNextSet = 131;
inline constexpr int32_t kCmdPreviousSet = 132;
inline constexpr int32_t kCmdNextGroup = 133;
inline constexpr int32_t kCmdPreviousGroup = 134;
inline constexpr int32_t kCmdGroup0 = 140; // 140-149: palette group 0-9
inline constexpr int32_t kCmdAdjustAll = 153;
inline constexpr int32_t kCmdAdjustFrom0 = 190; // 190-199: adjust from set 0-9

// The lowest set the doll uses, 0 when it uses none.
int32_t first_used_set(const Doll& d);

// Makes set command - 120 current without events or repaint: the drag history of the old set
// is stored and the new set's brought back. A command outside 120-129 does nothing.
void switch_set(int32_t command);

// The Set menu command: switch_set, then "set" and (when the group differs) "col" events,
// the palette and a full repaint. The set on show, or a command outside 120-129, does nothing.
void change_set(int32_t command);

// The Colour menu command: the current set takes group command - 140 from now on, "col" is
// raised and the picture shows the group. The group on show, or one outside 0-9, does nothing.
void change_palette_group(int32_t command);

// Next and previous used set (no wrap-around), next (below max_groups) and previous palette
// group; each goes through change_set or change_palette_group. Nothing when there is none.
void next_set();
void previous_set();
void next_palette_group();
void previous_palette_group();

// Adjust Objects from set command - 190: objects of cels shown in both sets take that set's
// position in the current set; then the playfield is re-composited. Nothing for the set on
// show or a command outside 190-199.
void adjust_objects_from(int32_t command);

// Adjust Objects, all sets: each cel's object takes, in every later set the cel is in, its
// position in the first set the cel is in. Cannot fail.
void adjust_objects_all();

// The Set menu's Test: shows every used set (and set 0 again when used), timing it, and writes
// the result to the doll's trace sink. Returns the number of sets counted.
int32_t set_benchmark();

// Runs a set or palette command of the table (120-134, 140-149, 153, 190-199); false for any
// other command.
bool set_command(int32_t command);

} // namespace tolven
