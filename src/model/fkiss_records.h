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

// What an event names: nothing, a cel, an object or a number. Smaller than ScriptArg, so that
// the handler lists a dispatch and a collision check walk stay compact.
using EventTarget = std::variant<std::monostate, Cel*, DollObject*, int32_t>;

// An event target as an argument (for code that reads both alike).
inline ScriptArg as_arg(const EventTarget& t) {
    return std::visit([](auto v) -> ScriptArg { return v; }, t);
}

// The cel, object or number of an argument or target; none (or 0) for another kind.
template <typename V> Cel* arg_cel(const V& a) {
    auto* p = std::get_if<Cel*>(&a);
    return p ? *p : nullptr;
}
template <typename V> DollObject* arg_object(const V& a) {
    auto* p = std::get_if<DollObject*>(&a);
    return p ? *p : nullptr;
}
template <typename V> bool arg_is_number(const V& a) {
    return std::holds_alternative<int32_t>(a);
}
template <typename V> int32_t arg_number(const V& a) {
    auto* p = std::get_if<int32_t>(&a);
    return p ? *p : 0;
}
// Whether the argument or target names nothing (an action so is not stored).
template <typename V> bool arg_missing(const V& a) {
    return std::holds_alternative<std::monostate>(a);
}
// The text of an argument; empty for another kind.
inline const std::string& arg_text(const ScriptArg& a) {
    static const std::string kEmpty;
    auto* p = std::get_if<ScriptText>(&a);
    return p ? p->bytes : kEmpty;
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
    uint32_t overlap_state = 0;
    EventTarget target; // nothing, a cel, an object or a number
    EventTarget second; // extended events: the other cel or object
    std::vector<FkissAction> actions;
};

// An event list in configuration order; events keep their addresses.
using EventList = std::vector<std::unique_ptr<FkissEvent>>;

} // namespace tolven
