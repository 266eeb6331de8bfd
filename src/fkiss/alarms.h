// FKiSS alarms: numbered one-shot timers that raise the "alarm" event when they fall due.
//
// The waiting alarms are kept in a binary heap ordered by due time, alarms due at the same
// tick by number; at most one alarm per number waits, so restarting one marks its old entry
// stale (the heap drops stale entries when they reach the top, and is rebuilt when they
// outnumber the live ones). Starting, cancelling and firing an alarm cost O(log n).
//
// The front end gives the alarms turns: its idle turn calls alarm_step whenever no message
// waits (again at once while it answers busy), and the host's one-shot timer calls
// alarm_timer_proc, which keeps the alarms running while a modal loop holds the thread. Due
// times are millisecond ticks of the host clock; every comparison uses the signed difference
// of two 32-bit values, so the order stays right when the tick count wraps.
//
// The thread that runs the stage only.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace tolven {

struct ScriptScene;

// One entry of the heap: a waiting alarm, or a stale one when its generation is no longer
// the live generation of its number.
struct AlarmEntry {
    uint32_t due = 0; // host clock tick
    int32_t number = 0;
    uint32_t generation = 0;
};

// Alarms due within this many milliseconds are met by polling, later ones by the timer.
inline constexpr int32_t kAlarmPollWindow = 55;

// A fired alarm later than this shifts every waiting alarm by its lateness (Adjust).
inline constexpr uint32_t kAlarmMaxLateness = 500;

struct AlarmState {
    std::vector<AlarmEntry> heap; // earliest on top (std heap functions)
    // Number -> generation of its waiting alarm; 0 when none waits. Entries stay once made, so
    // that steady animation (alarms restarting themselves) allocates nothing once warm.
    std::unordered_map<int32_t, uint32_t> live;
    int32_t waiting = 0;   // numbers with a waiting alarm
    bool top_live = false; // the heap's top is known to be a waiting alarm (no stale entry)
    uint32_t next_generation = 1;
    bool timer_armed = false; // the one-shot timer is expected to call back
    uint32_t armed_due = 0;   // due time the timer was armed for
    uint64_t fired = 0;
    bool paused = false;    // held by the script inspector: no alarm fires
    uint32_t paused_at = 0; // the host clock when they were held
    // Told of every alarm that fires, before its handlers run (tolven-cli's alarm trace).
    std::function<void(int32_t number, uint32_t due)> on_fired;
};

// Starts or restarts alarm `number` to fall due `delay_ms` after the event clock; a delay of 0
// only cancels a waiting alarm of that number. An alarm restarted loses its old place.
// Cannot fail.
void set_alarm(ScriptScene& st, int32_t number, uint32_t delay_ms);

// The first waiting alarm, or none. Cannot fail.
const AlarmEntry* alarm_first(ScriptScene& st);

// Fires at most one due alarm. True (busy) when the caller should call again soon: an alarm
// fired, or the first is due within the polling window. False (idle) when nothing is due
// before the one-shot timer calls back, or nothing waits. Cannot fail.
bool alarm_step(ScriptScene& st);

// For a front end whose one-shot timer keeps time to the millisecond, after alarm_step
// answered busy: true when the first alarm is due now and stepping should go on at once;
// otherwise the one-shot timer is armed for the first alarm's due time (unless it already
// is) and false lets the caller sleep until it calls back. Cannot fail.
bool alarm_sleep_until_due(ScriptScene& st);

// The callback of the host's one-shot timer: steps the alarms and, while that is busy, arms
// the timer again so that stepping goes on inside modal loops: at once (0 ms) after an alarm
// fired, else when the first alarm falls due. Cannot fail.
void alarm_timer_proc(ScriptScene& st);

// Shifts every waiting alarm by `lateness` milliseconds, after tracing "Adjust: %lu\n".
// Cannot fail.
void Adjust(ScriptScene& st, uint32_t lateness);

// Discards every waiting alarm and stops the timer; a doll being unloaded leaves no alarm
// behind. Cannot fail.
void free_alarms(ScriptScene& st);

// Number of alarms waiting. Cannot fail.
int32_t alarms_waiting(const ScriptScene& st);

} // namespace tolven
