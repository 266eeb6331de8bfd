#include "fkiss/virtual_loop.h"

#include "fkiss/alarms.h"
#include "platform/headless_host.h"

namespace tolven {

namespace {

int32_t signed_diff(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b);
}

} // namespace

void virtual_run_through(uint32_t through) {
    HeadlessHost& hh = headless();
    uint32_t end = through + 1;
    for (;;) {
        // Handlers may take time and carry the clock past the end: then only the alarms due
        // by `through` still fire.
        bool past = signed_diff(hh.now_ms, end) >= 0;
        if (past) {
            const PendingAlarm* first = alarm_state.alarm_list;
            if (!first || signed_diff(first->due, through) > 0) return;
        }
        // A due timer is a message: it is handled before the idle turn.
        if (hh.timer_armed && signed_diff(hh.timer_due, hh.now_ms) <= 0) {
            hh.timer_armed = false;
            if (hh.timer_fire) hh.timer_fire();
            continue;
        }
        uint64_t fired_before = alarm_state.fired;
        bool busy = alarm_step();
        if (alarm_state.fired != fired_before || past) continue;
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
