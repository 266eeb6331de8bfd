// The drag history of each set: the records that undo and redo of drags walk. The pointer
// code fills and walks the history of the set on show; each set keeps its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/doll.h"

namespace tolven {

// One recorded drag: the object and the position it had before (after an undo: the
// position to redo to).
struct MoveRecord {
    DollObject* obj = nullptr;
    int16_t x = 0, y = 0;
};

// One set's history. `records` is kept when drags are undone, so that redo can walk forward
// again; a new drag after an undo reuses the next record and makes it the newest.
// `current` counts the drags that can be undone (0: none), `newest` the drags that exist.
struct MoveHistory {
    std::vector<MoveRecord> records;
    size_t current = 0;
    size_t newest = 0;
};

// Records a drag of `obj` from (x, y) after the current record; later records stay in memory
// but are no longer reachable by redo. Cannot fail.
void move_history_record(MoveHistory& h, DollObject* obj, int16_t x, int16_t y);

// The record to undo next (then current steps back), or none when nothing can be undone.
MoveRecord* move_history_undo(MoveHistory& h);

// The record to redo next (then current steps forward), or none when nothing can be redone.
MoveRecord* move_history_redo(MoveHistory& h);

// Forgets every set's history (opening a doll: the objects recorded are gone). Cannot fail.
void move_history_clear_all(MoveHistory (&histories)[kSets]);

} // namespace tolven
