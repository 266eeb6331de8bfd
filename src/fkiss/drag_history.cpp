/*
 * Undo and redo move one cursor, current, over a vector of records and return pointers into it,
 * which a later recording can invalidate when the vector grows.
 */
#include "fkiss/drag_history.h"

namespace tolven {

void move_history_record(MoveHistory& h, DollObject* obj, int16_t x, int16_t y) {
    if (h.current == h.records.size()) h.records.emplace_back();
    h.records[h.current] = MoveRecord{obj, x, y};
    ++h.current;
    // After three drags and two undos, a new drag overwrites records[1] and sets newest to 2,
    // putting records[2] beyond redo.
    h.newest = h.current;
}

MoveRecord* move_history_undo(MoveHistory& h) {
    if (h.current == 0) return nullptr;
    return &h.records[--h.current];
}

MoveRecord* move_history_redo(MoveHistory& h) {
    if (h.current >= h.newest) return nullptr;
    return &h.records[h.current++];
}

void move_history_clear_all(MoveHistory (&histories)[kSets]) {
    for (MoveHistory& h : histories) h = MoveHistory{};
}

} // namespace tolven
