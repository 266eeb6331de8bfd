// FKiSS alarms: numbered one-shot timers that raise the "alarm" event when they fall due.
//
// The waiting alarms sit on `alarm_list` in ascending due time, alarms due at the same tick in
// ascending number. The front end gives them turns: its idle turn calls alarm_step whenever
// no message waits (again at once while it answers busy), and the host's one-shot timer calls
// alarm_timer_proc, which keeps the alarms running while a modal loop holds the thread. Due
// times are millisecond ticks of the host clock; every comparison uses the signed difference
// of two 32-bit values, so the order stays right when the tick count wraps.
//
// User-interface thread only. Spent entries are kept on a free list and reused, so steady
// animation allocates nothing.
#pragma once

#include <atomic>
#include <cstdint>

namespace tolven {

// One waiting alarm.
struct PendingAlarm {
    PendingAlarm* next = nullptr;
    int32_t number = 0;
    uint32_t due = 0; // host clock tick
};

// Alarms due within this many milliseconds are met by polling, later ones by the timer.
inline constexpr int32_t kAlarmPollWindow = 55;
// A fired alarm later than this shifts every waiting alarm by its lateness (Adjust).
inline constexpr uint32_t kAlarmMaxLateness = 500;

struct AlarmState {
    PendingAlarm* alarm_list = nullptr;   // waiting alarms, the earliest first
    PendingAlarm* free_list = nullptr;    // spent entries, reused before new memory is taken
    std::atomic<bool> timer_armed{false}; // the one-shot timer is expected to call back
    uint32_t armed_due = 0;               // due time the timer was armed for
    // Counters for tests and traces: alarms fired, entries taken from memory.
    uint64_t fired = 0;
    uint64_t allocated = 0;
    // Told of every alarm just before its "alarm" event is raised (tolven-cli's trace).
    void (*fired_hook)(void* user, int32_t number, uint32_t due) = nullptr;
    void* fired_hook_user = nullptr;
};

// The alarms of the process.
extern AlarmState alarm_state;

// Starts or restarts alarm `number` to fall due `delay_ms` after the event clock; a delay of 0
// only cancels a waiting alarm of that number. An alarm restarted loses its old place. When
// no memory is left the alarm is not started (no message). Cannot fail otherwise.
void set_alarm(int32_t number, uint32_t delay_ms);

// Fires at most one due alarm. True (busy) when the caller should call again soon: an alarm
// fired, or the first is due within the polling window. False (idle) when nothing is due
// before the one-shot timer calls back, or nothing waits. Cannot fail.
bool alarm_step();

// The callback of the host's one-shot timer: steps the alarms and, while that is busy, arms
// the timer again so that stepping goes on inside modal loops: at once (0 ms) after an alarm
// fired, after 1 ms while the first alarm is merely close. Cannot fail.
void alarm_timer_proc();

// Shifts every waiting alarm by `lateness` milliseconds, after tracing "Adjust: %lu\n".
// Cannot fail.
void Adjust(uint32_t lateness);

// Discards every waiting alarm and every spent entry and stops the timer; a doll being
// unloaded leaves no alarm behind. Cannot fail.
void free_alarms();

// Number of alarms waiting. Cannot fail.
int32_t alarms_waiting();

// Routes the "timer", "randomtimer" and conditional actions to set_alarm. Cannot fail.
void alarms_install();

} // namespace tolven
