// The later levels' values: variables and operands, arithmetic with its overflow rule, the
// comparisons of conditional blocks, the "let…" queries and the further actions on cels.
#pragma once

#include <cstdint>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

struct ScriptScene;

// The value of an operand: its literal, or its variable's value (0 for one out of range).
int32_t operand_value(const ScriptScene& st, const ScriptOperand& op);

// Sets variable `var` (ignored out of range) and traces the change. Cannot fail.
void set_variable(ScriptScene& st, int32_t var, int32_t value);

// Makes the runtime's variables match the doll's table: new ones read 0; with `clear` all do.
void variables_sync(ScriptScene& st, bool clear);

// The condition of "ifequal" … "elseiflessthan". Cannot fail.
bool script_condition(const ScriptScene& st, const FkissAction& a);

// Carries out an action of the later levels that changes values or cels (arithmetic, the
// queries, "ghost", "setframe"); control flow is the caller's. A division by zero or a result
// outside 32 bits leaves the variable as it was and raises "overflow". Cannot fail.
void later_action_apply(ScriptScene& st, const FkissAction& a, Rect* pending, int32_t redraw);

// The object an action's target `pos` means: the cel's or the object named, the first
// member's for a cel group, or the object numbered by the variable in op[pos]. None otherwise.
DollObject* action_object(ScriptScene& st, const FkissAction& a, int pos, bool first);

} // namespace tolven
