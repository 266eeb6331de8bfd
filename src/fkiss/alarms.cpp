#include "fkiss/alarms.h"

#include <new>

#include "fkiss/dispatch.h"
#include "fkiss/hooks.h"
#include "fkiss/keywords.h"
#include "fkiss/runtime.h"
#include "model/trace.h"
#include "platform/host.h"

namespace tolven {

AlarmState alarm_state;

namespace {

// a - b as a signed 32-bit value: negative when a comes first, also across a wrap.
int32_t signed_diff(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b);
}

int32_t number_diff(int32_t a, int32_t b) {
    return signed_diff(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

uint32_t clock_now() {
    const Host& h = host();
    return h.clock_ms ? h.clock_ms(h.user) : 0;
}

void release(PendingAlarm* a) {
    a->next = alarm_state.free_list;
    alarm_state.free_list = a;
}

PendingAlarm* take_entry() {
    if (PendingAlarm* a = alarm_state.free_list) {
        alarm_state.free_list = a->next;
        a->next = nullptr;
        return a;
    }
    PendingAlarm* a = new (std::nothrow) PendingAlarm;
    if (a) ++alarm_state.allocated;
    return a;
}

// Takes the waiting alarm with this number out of the list onto the free list.
void cancel(int32_t number) {
    for (PendingAlarm** link = &alarm_state.alarm_list; *link; link = &(*link)->next) {
        PendingAlarm* a = *link;
        if (a->number != number) continue;
        *link = a->next;
        release(a);
        return; // at most one alarm per number waits
    }
}

// Puts an entry after every alarm due earlier and after those due at the same tick whose
// number is not greater; before all others.
void insert(PendingAlarm* entry) {
    PendingAlarm** link = &alarm_state.alarm_list;
    while (*link) {
        const PendingAlarm& p = **link;
        int32_t d = signed_diff(p.due, entry->due);
        if (d > 0 || (d == 0 && number_diff(p.number, entry->number) > 0)) break;
        link = &(*link)->next;
    }
    entry->next = *link;
    *link = entry;
}

void arm_timer(uint32_t delay_ms) {
    const Host& h = host();
    if (!h.timer_arm) return;
    alarm_state.timer_armed.store(true);
    alarm_state.armed_due = alarm_state.alarm_list->due;
    h.timer_arm(h.user, delay_ms, alarm_timer_proc);
}

// Fires the first alarm, which is `late` milliseconds overdue.
void fire_first(uint32_t late) {
    PendingAlarm* a = alarm_state.alarm_list;
    alarm_state.alarm_list = a->next;
    int32_t number = a->number;
    uint32_t due = a->due;
    release(a);

    // An alarm may fire from a modal loop inside a running handler (a message box); that
    // handler's later alarms still count from its own event clock.
    bool inside_dispatch = fkiss_runtime.dispatch_depth > 0;
    uint32_t outer_clock = fkiss_runtime.event_clock;
    fkiss_runtime.event_clock = due;
    ++alarm_state.fired;
    if (alarm_state.fired_hook) alarm_state.fired_hook(alarm_state.fired_hook_user, number, due);
    raise_event_nested(kEvAlarm, EventArg::of_number(number));
    if (late > kAlarmMaxLateness) Adjust(late);
    if (inside_dispatch) fkiss_runtime.event_clock = outer_clock;
}

} // namespace

void set_alarm(int32_t number, uint32_t delay_ms) {
    cancel(number);
    if (delay_ms == 0) return;
    PendingAlarm* a = take_entry();
    if (!a) return;
    a->number = number;
    a->due = fkiss_runtime.event_clock + delay_ms;
    insert(a);
}

bool alarm_step() {
    PendingAlarm* first = alarm_state.alarm_list;
    if (!first) return false;
    int32_t d = signed_diff(first->due, clock_now());
    if (d < 0) {
        fire_first(0u - static_cast<uint32_t>(d));
        return true;
    }
    if (d < kAlarmPollWindow) return true;
    if (alarm_state.timer_armed.load() && signed_diff(first->due, alarm_state.armed_due) >= 0)
        return false;
    // No timer is expected, or it waits for a later alarm: the host keeps one timer, so this
    // one replaces it, and the step when it calls back arms it again for the rest.
    arm_timer(static_cast<uint32_t>(d));
    return false;
}

void alarm_timer_proc() {
    alarm_state.timer_armed.exchange(false);
    uint64_t fired_before = alarm_state.fired;
    if (!alarm_step() || !alarm_state.alarm_list) return;
    // After an alarm fired, the next may be overdue as well: step again at once. While the
    // first is merely close, poll every millisecond: a timer of 0 would come back before the
    // clock moved and spin on a clock that only moves between messages.
    arm_timer(alarm_state.fired != fired_before ? 0 : 1);
}

void Adjust(uint32_t lateness) {
    trace_printf("Adjust: %lu\n", static_cast<unsigned long>(lateness));
    for (PendingAlarm* a = alarm_state.alarm_list; a; a = a->next) a->due += lateness;
}

void free_alarms() {
    for (PendingAlarm** list : {&alarm_state.alarm_list, &alarm_state.free_list}) {
        while (PendingAlarm* a = *list) {
            *list = a->next;
            delete a;
        }
    }
    if (alarm_state.timer_armed.exchange(false)) {
        const Host& h = host();
        if (h.timer_cancel) h.timer_cancel(h.user);
    }
    alarm_state.armed_due = 0;
}

int32_t alarms_waiting() {
    int32_t n = 0;
    for (const PendingAlarm* a = alarm_state.alarm_list; a; a = a->next) ++n;
    return n;
}

void alarms_install() {
    fkiss_hooks.set_alarm = set_alarm;
}

} // namespace tolven
