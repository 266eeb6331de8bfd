// The parsed FKiSS scripts: event handlers with their actions.
//
// The doll owns these records (its two event lists own the events, each event its actions);
// the parser that fills them and the runtime that reads them live in fkiss/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tolven {

struct Cel;
struct DollObject;

// A text an action carries: a file name or a message, raw doll bytes.
struct ScriptText {
    std::string bytes;
    friend bool operator==(const ScriptText&, const ScriptText&) = default;
};

// The argument of an action that takes none ("quit").
struct NoArgument {
    friend bool operator==(const NoArgument&, const NoArgument&) = default;
};

// What an event or an action names: nothing (a missing or unusable argument), a cel, an
// object, a number (alarm, set, group, window size, viewport step), a text, or no argument
// at all.
using ScriptArg = std::variant<std::monostate, Cel*, DollObject*, int32_t, ScriptText, NoArgument>;

// The cel, object, number or text of an argument; none (or 0, or empty) for another kind.
inline Cel* arg_cel(const ScriptArg& a) {
    auto* p = std::get_if<Cel*>(&a);
    return p ? *p : nullptr;
}
inline DollObject* arg_object(const ScriptArg& a) {
    auto* p = std::get_if<DollObject*>(&a);
    return p ? *p : nullptr;
}
inline bool arg_is_number(const ScriptArg& a) {
    return std::holds_alternative<int32_t>(a);
}
inline int32_t arg_number(const ScriptArg& a) {
    auto* p = std::get_if<int32_t>(&a);
    return p ? *p : 0;
}
inline const std::string& arg_text(const ScriptArg& a) {
    static const std::string kEmpty;
    auto* p = std::get_if<ScriptText>(&a);
    return p ? p->bytes : kEmpty;
}
// Whether the argument names nothing (the action is not stored).
inline bool arg_missing(const ScriptArg& a) {
    return std::holds_alternative<std::monostate>(a);
}

struct FkissAction {
    int16_t code = 0;
    ScriptArg arg;
    DollObject* second = nullptr; // reference object of "movebyx" and "movebyy"
    int16_t value1 = 0;
    int16_t value2 = 0;
};

struct FkissEvent {
    int16_t code = 0;
    ScriptArg target; // nothing, a cel, an object or a number
    ScriptArg second; // extended events: the other cel or object
    std::vector<FkissAction> actions;
    uint32_t overlap_state = 0;
};

// An event list in configuration order; events keep their addresses.
using EventList = std::vector<std::unique_ptr<FkissEvent>>;

} // namespace tolven
