#include "fkiss/script_inspect.h"

#include <algorithm>

#include "fkiss/alarms.h"
#include "fkiss/script_scene.h"

namespace tolven {

namespace {

// The name a script gave an alarm number, else the number.
std::string alarm_name(const ScriptScene& st, int32_t number) {
    if (number >= kScriptNameBase)
        for (const auto& [name, n] : st.doll.script_tables.names)
            if (n == number) return name;
    return std::to_string(number);
}

} // namespace

std::vector<TimerView> script_timers(ScriptScene& st) {
    const AlarmState& s = st.alarms;
    const uint32_t now = s.paused ? s.paused_at : st.host->clock_ms();
    std::vector<std::pair<uint32_t, int32_t>> waiting; // due, number
    for (const AlarmEntry& e : s.heap) {
        auto it = s.live.find(e.number);
        if (it != s.live.end() && it->second == e.generation) waiting.emplace_back(e.due, e.number);
    }
    std::sort(waiting.begin(), waiting.end(), [now](const auto& a, const auto& b) {
        return static_cast<int32_t>(a.first - now) < static_cast<int32_t>(b.first - now);
    });
    std::vector<TimerView> out;
    out.reserve(waiting.size());
    for (const auto& [due, number] : waiting) {
        int32_t left = static_cast<int32_t>(due - now);
        out.push_back(TimerView{number, alarm_name(st, number), left > 0 ? left : 0});
    }
    return out;
}

std::vector<VariableView> script_variables(const ScriptScene& st) {
    const std::vector<std::string>& names = st.doll.script_tables.variables;
    std::vector<VariableView> out;
    out.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        out.push_back(VariableView{names[i], i < st.runtime.vars.size() ? st.runtime.vars[i] : 0});
    return out;
}

void script_clock_pause(ScriptScene& st, bool paused) {
    AlarmState& s = st.alarms;
    if (s.paused == paused) return;
    const uint32_t now = st.host->clock_ms();
    if (paused) {
        s.paused = true;
        s.paused_at = now;
        return;
    }
    // The time held does not count: every alarm moves on by it.
    const uint32_t held = now - s.paused_at;
    for (AlarmEntry& e : s.heap) e.due += held;
    s.paused = false;
    alarm_step(st); // arms the timer for the first alarm again
}

bool script_clock_paused(const ScriptScene& st) {
    return st.alarms.paused;
}

bool script_clock_step(ScriptScene& st) {
    AlarmState& s = st.alarms;
    const AlarmEntry* first = alarm_first(st);
    if (!first) return false;
    // Every alarm moves by the same amount, so that the first is just overdue now; the heap's
    // order stays as it is.
    const uint32_t now = st.host->clock_ms();
    const uint32_t shift = first->due - now + 1;
    for (AlarmEntry& e : s.heap) e.due -= shift;
    const bool held = s.paused;
    s.paused = false;
    alarm_step(st);
    s.paused = held;
    if (held) s.paused_at = st.host->clock_ms();
    return true;
}

} // namespace tolven
