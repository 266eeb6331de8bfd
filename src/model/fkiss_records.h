// The parsed FKiSS scripts: event handlers with their action lists.
//
// The doll owns these records (they sit on its event lists and are freed by doll_free);
// the parser that fills them and the runtime that reads them live in fkiss/.
#pragma once

#include <cstdint>

namespace tolven {

// The kind of an event's or action's argument.
enum ArgKind : int16_t {
    kArgNone = 0,
    kArgCel = 1,
    kArgObject = 2,
    kArgNumber = 4,
    kArgText = 5,
    kArgBare = -1, // an action that takes no argument
};

struct FkissAction {
    FkissAction* next = nullptr;
    int16_t code = 0;
    int16_t arg_kind = kArgNone;
    void* arg_ptr = nullptr;  // the Cel or DollObject named (cel and object kinds)
    char* arg_text = nullptr; // owned text (text kind)
    int32_t arg_number = 0;   // alarm, set, group number, window width, viewport x
    void* second = nullptr;   // reference DollObject of "movebyx" and "movebyy"
    int16_t value1 = 0;
    int16_t value2 = 0;
};

struct FkissEvent {
    FkissEvent* next = nullptr;
    FkissAction* actions = nullptr;      // owned
    FkissAction* actions_tail = nullptr; // last of `actions`, for appending
    int16_t code = 0;
    int16_t target_kind = kArgNone;
    int16_t second_kind = kArgNone;
    void* target_ptr = nullptr; // the Cel or DollObject named
    int32_t target_number = 0;  // for number events
    void* second_target = nullptr;
    uint32_t overlap_state = 0;
};

} // namespace tolven
