// The drag history of each set: the records that undo and redo of drags walk. The pointer
// code fills and walks `move_history`; switching sets keeps one history per set.
#pragma once

#include <cstdint>

#include "model/doll.h"

namespace tolven {

struct MoveRecord {
    MoveRecord* newer = nullptr;
    MoveRecord* older = nullptr;
    DollObject* obj = nullptr;
    int16_t x = 0, y = 0;
};

// One set's history: a sentinel entry with the recorded drags behind it, the current entry
// (the next to undo) and the newest entry. All three are none until the first drag.
struct MoveHistory {
    MoveRecord* sentinel = nullptr;
    MoveRecord* current = nullptr;
    MoveRecord* newest = nullptr;
};

// The history of the set on show.
extern MoveHistory move_history;

// The stored histories of the sets that are not on show.
extern MoveHistory move_history_slots[kSets];

// Stores the working history in the slot of `set` (0-9). Cannot fail.
void move_history_store(int32_t set);

// Brings back the history of `set` (0-9) as the working history. Cannot fail.
void move_history_restore(int32_t set);

// Frees the entries of every set and of the working history (unloading a doll). Cannot fail.
void move_history_clear_all();

} // namespace tolven
