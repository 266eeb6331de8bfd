// The script author's trace: each event handler that runs and each action carried out, as a
// line ("event press(#3)", "action map("a.cel")") handed to the runtime's `script_trace`.
#pragma once

#include <string>

#include "model/fkiss_records.h"

namespace tolven {

struct Doll;
struct ScriptScene;

// The handler as a script writes it: its word and arguments ("press(#3)", "alarm(2)",
// "collide("a.cel","b.cel")"), texts in UTF-8. Cannot fail.
std::string describe_event(const FkissEvent& ev);

// The action as a script writes it ("timer(2,100)", "movebyx(#1,#2,5)"). Cannot fail.
std::string describe_action(const FkissAction& a);

// The same with the doll's names for variables, labels and cel groups ("add(A,A,1)",
// "gosub(Walk)", "map(!Eyes)"), for every level's actions. Cannot fail.
std::string describe_action(const Doll& d, const FkissAction& a);

// An event with its key name, label name or the like ("keypress("up")"). Cannot fail.
std::string describe_event(const Doll& d, const FkissEvent& ev);

// Hand "event ..." and "action ..." to st.runtime.script_trace when there is one.
void trace_handler(const ScriptScene& st, const FkissEvent& ev);
void trace_action(const ScriptScene& st, const FkissAction& a);

} // namespace tolven
