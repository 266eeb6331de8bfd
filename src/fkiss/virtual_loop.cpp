#include "fkiss/virtual_loop.h"

#include "fkiss/alarms.h"
#include "fkiss/script_scene.h"
#include "platform/headless_host.h"

namespace tolven {

namespace {

int32_t signed_diff(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b);
}

} // namespace

void virtual_run_through(ScriptScene& st, HeadlessHost& hh, uint32_t through) {
    uint32_t end = through + 1;
    for (;;) {
        // Handlers may take time and carry the clock past the end: then only the alarms due
        // by `through` still fire.
        bool past = signed_diff(hh.now_ms, end) >= 0;
        if (past) {
            const AlarmEntry* first = alarm_first(st);
            if (!first || signed_diff(first->due, through) > 0) return;
        }
        // A due timer is a message: it is handled before the idle turn.
        if (hh.timer_armed && signed_diff(hh.timer_due, hh.now_ms) <= 0) {
            hh.timer_armed = false;
            std::function<void()> fire = hh.timer_fire;
            if (fire) fire();
            continue;
        }
        uint64_t fired_before = st.alarms.fired;
        bool busy = alarm_step(st);
        if (st.alarms.fired != fired_before || past) continue;
        uint32_t next = end;
        if (busy)
            next = hh.now_ms + 1;
        else if (hh.timer_armed && signed_diff(hh.timer_due, end) < 0)
            next = hh.timer_due;
        // A timer due in the past (armed before the clock was set back) is met at once.
        if (signed_diff(next, hh.now_ms) > 0) hh.now_ms = next;
    }
}

} // namespace tolven
