// What a script inspector shows of a running doll, and its hold on the clock: the waiting
// alarms with their time left, the variables, and pausing and single-stepping the alarms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolven {

struct ScriptScene;

struct TimerView {
    int32_t number = 0;
    std::string name;    // the alarm's name in the script, or its number
    int32_t left_ms = 0; // time left (0 when due); while paused, as it was at the pause
};

// The waiting alarms, the soonest first. Cannot fail.
std::vector<TimerView> script_timers(ScriptScene& st);

struct VariableView {
    std::string name;
    int32_t value = 0;
};

// The script variables in the order the script names them. Cannot fail.
std::vector<VariableView> script_variables(const ScriptScene& st);

// Holds the alarms (none fires) or lets them go on; when they go on, every waiting alarm is
// as far from its time as when they were held. Cannot fail.
void script_clock_pause(ScriptScene& st, bool paused);
bool script_clock_paused(const ScriptScene& st);

// While held: fires the next waiting alarm now, the others keeping their distance to it.
// False when none waits. Cannot fail.
bool script_clock_step(ScriptScene& st);

} // namespace tolven
