#include "fkiss/drag_history.h"

namespace tolven {

MoveHistory move_history;
MoveHistory move_history_slots[kSets];

namespace {

// Frees the sentinel and every entry linked after it.
void free_history(MoveHistory& h) {
    MoveRecord* r = h.sentinel;
    while (r) {
        MoveRecord* next = r->newer;
        delete r;
        r = next;
    }
    h = MoveHistory{};
}

bool in_range(int32_t set) {
    return set >= 0 && set < kSets;
}

} // namespace

void move_history_store(int32_t set) {
    if (in_range(set)) move_history_slots[set] = move_history;
}

void move_history_restore(int32_t set) {
    if (in_range(set)) move_history = move_history_slots[set];
}

void move_history_clear_all() {
    // The working history is also stored in the slot of the set on show; free each list once.
    for (MoveHistory& slot : move_history_slots) {
        if (slot.sentinel == move_history.sentinel)
            slot = MoveHistory{};
        else
            free_history(slot);
    }
    free_history(move_history);
}

} // namespace tolven
