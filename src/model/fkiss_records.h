// The parsed FKiSS scripts: event handlers with their actions.
//
// The doll owns these records (its two event lists own the events, each event its actions);
// the parser that fills them and the runtime that reads them live in fkiss/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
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

// A cel group named by an action (its index in the doll's ScriptTables).
struct CelGroupArg {
    int32_t index = 0;
    friend bool operator==(const CelGroupArg&, const CelGroupArg&) = default;
};

// What an event or an action names: nothing (a missing or unusable argument), a cel, an
// object, a number (alarm, set, group, window size, viewport step), a text, no argument at
// all, or a cel group.
using ScriptArg =
    std::variant<std::monostate, Cel*, DollObject*, int32_t, ScriptText, NoArgument, CelGroupArg>;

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

// An integer as the later script levels take it: a literal, or a script variable's value.
struct ScriptOperand {
    int32_t value = 0; // the literal (or a symbolic label or alarm name's number)
    int32_t var = -1;  // index of the doll's script variable, or -1 for the literal
    friend bool operator==(const ScriptOperand&, const ScriptOperand&) = default;
};

// Fields of an older action that a variable gives at run time (FkissAction::var_slots): the
// number argument from op[0], value1 from op[1], value2 from op[2], the object argument from
// the object numbered op[0].
enum ScriptSlot : uint8_t {
    kSlotArg = 1,
    kSlotValue1 = 2,
    kSlotValue2 = 4,
    kSlotObject = 8,
};

struct FkissAction {
    int16_t code = 0;
    ScriptArg arg;
    DollObject* second = nullptr; // reference object of "movebyx" and "movebyy"
    int16_t value1 = 0;
    int16_t value2 = 0;
    uint8_t var_slots = 0; // ScriptSlot bits
    ScriptOperand op[3];   // the later levels' operands, and the variables of `var_slots`
    int32_t jump = -1;     // a block's condition: the next clause when false (-1: list end)
    int32_t jump_end = -1; // "else" and the "elseif"s: the block's "endif" (-1: list end)
    int32_t line = 0;      // configuration line the action was read from
    EventTarget arg2;      // the second cel or object of the later levels' queries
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

// What the later script levels add to a doll beside its event lists, filled while the
// configuration is read.
struct ScriptTables {
    std::vector<std::string> variables; // names in upper case, by index
    std::unordered_map<std::string, int32_t> variable_index;
    // Symbolic label and alarm names (upper case) to their numbers (kScriptNameBase and up).
    std::unordered_map<std::string, int32_t> names;
    // Cel group names (upper case) to their index; the members are found by the runtime.
    std::unordered_map<std::string, int32_t> group_index;
    std::vector<std::string> groups;
    // The reader's open conditional blocks in the event read last: indexes of their latest
    // "if", "elseif" or "else" in its action list.
    std::vector<int32_t> open_blocks;
    int32_t level = 0; // the level the scripts need, times ten (10, 20, 21, 30, 40); 0: none
    // Commands that were not understood: line and word (raw doll bytes), in order, at most
    // kMaxUnknownKept.
    std::vector<std::pair<int32_t, std::string>> unknown;
};

inline constexpr int32_t kScriptNameBase = 0x40000000;
inline constexpr size_t kMaxUnknownKept = 1000;

} // namespace tolven
