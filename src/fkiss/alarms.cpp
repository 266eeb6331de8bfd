#include "fkiss/alarms.h"

#include <algorithm>

#include "fkiss/dispatch.h"
#include "fkiss/keywords.h"
#include "fkiss/script_scene.h"
#include "model/trace.h"
#include "platform/host.h"

namespace tolven {

namespace {

// a - b as a signed 32-bit value: negative when a comes first, also across a wrap.
int32_t signed_diff(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b);
}

int32_t number_diff(int32_t a, int32_t b) {
    return signed_diff(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

// The heap's order: true when a falls due after b (so that the earliest is on top).
bool later(const AlarmEntry& a, const AlarmEntry& b) {
    int32_t d = signed_diff(a.due, b.due);
    return d > 0 || (d == 0 && number_diff(a.number, b.number) > 0);
}

bool is_live(const AlarmState& s, const AlarmEntry& e) {
    auto it = s.live.find(e.number);
    return it != s.live.end() && it->second == e.generation;
}

// Marks the waiting alarm of `number`, if any, as gone.
void forget(AlarmState& s, int32_t number) {
    auto it = s.live.find(number);
    if (it == s.live.end() || it->second == 0) return;
    it->second = 0;
    --s.waiting;
    s.top_live = false;
}

// Drops stale entries from the top, so that the top is the first waiting alarm.
void drop_stale(AlarmState& s) {
    if (s.top_live) return; // the idle step asks this on every turn: skip the lookup
    while (!s.heap.empty() && !is_live(s, s.heap.front())) {
        std::pop_heap(s.heap.begin(), s.heap.end(), later);
        s.heap.pop_back();
    }
    s.top_live = !s.heap.empty();
}

// Rebuilds the heap from its live entries when the stale ones outnumber them.
void compact(AlarmState& s) {
    if (s.heap.size() <= 2 * static_cast<size_t>(s.waiting) + 64) return;
    std::erase_if(s.heap, [&](const AlarmEntry& e) { return !is_live(s, e); });
    std::make_heap(s.heap.begin(), s.heap.end(), later);
    s.top_live = false;
}

void arm_timer(ScriptScene& st, uint32_t delay_ms) {
    AlarmState& s = st.alarms;
    drop_stale(s);
    if (s.heap.empty()) return;
    s.timer_armed = true;
    s.armed_due = s.heap.front().due;
    ScriptScene* scene = &st;
    st.host->timer_arm(delay_ms, [scene] { alarm_timer_proc(*scene); });
}

// Fires the first alarm, which is `late` milliseconds overdue.
void fire_first(ScriptScene& st, uint32_t late) {
    AlarmState& s = st.alarms;
    AlarmEntry a = s.heap.front();
    std::pop_heap(s.heap.begin(), s.heap.end(), later);
    s.heap.pop_back();
    s.top_live = false;
    forget(s, a.number);
    // An alarm may fire from a modal loop inside a running handler (a message box); that
    // handler's later alarms still count from its own event clock.
    FkissRuntime& rt = st.runtime;
    bool inside_dispatch = rt.dispatch_depth > 0;
    uint32_t outer_clock = rt.event_clock;
    rt.event_clock = a.due;
    ++s.fired;
    if (s.on_fired) s.on_fired(a.number, a.due);
    raise_event_nested(st, kEvAlarm, EventArg::of_number(a.number));
    if (late > kAlarmMaxLateness) Adjust(st, late);
    if (inside_dispatch) rt.event_clock = outer_clock;
}

} // namespace

ScriptScene::~ScriptScene() {
    if (alarms.timer_armed) host->timer_cancel();
}

void set_alarm(ScriptScene& st, int32_t number, uint32_t delay_ms) {
    AlarmState& s = st.alarms;
    forget(s, number);
    if (delay_ms == 0) return;
    // Generation 0 means "none waits"; a wrap of the counter skips it.
    uint32_t generation = s.next_generation++;
    if (generation == 0) generation = s.next_generation++;
    s.live[number] = generation;
    ++s.waiting;
    s.heap.push_back(AlarmEntry{st.runtime.event_clock + delay_ms, number, generation});
    std::push_heap(s.heap.begin(), s.heap.end(), later);
    s.top_live = false;
    compact(s);
}

const AlarmEntry* alarm_first(ScriptScene& st) {
    drop_stale(st.alarms);
    return st.alarms.heap.empty() ? nullptr : &st.alarms.heap.front();
}

bool alarm_step(ScriptScene& st) {
    AlarmState& s = st.alarms;
    if (s.paused) return false;
    const AlarmEntry* first = alarm_first(st);
    if (!first) return false;
    int32_t d = signed_diff(first->due, st.host->clock_ms());
    if (d < 0) {
        fire_first(st, 0u - static_cast<uint32_t>(d));
        return true;
    }
    if (d < kAlarmPollWindow) return true;
    if (s.timer_armed && signed_diff(first->due, s.armed_due) >= 0) return false;
    // No timer is expected, or it waits for a later alarm: the host keeps one timer, so this
    // one replaces it, and the step when it calls back arms it again for the rest.
    arm_timer(st, static_cast<uint32_t>(d));
    return false;
}

bool alarm_sleep_until_due(ScriptScene& st) {
    AlarmState& s = st.alarms;
    if (s.paused) return false;
    const AlarmEntry* first = alarm_first(st);
    if (!first) return false;
    // alarm_step fires an alarm once the clock has passed its due time.
    int32_t d = signed_diff(first->due, st.host->clock_ms());
    if (d < 0) return true;
    if (s.timer_armed && s.armed_due == first->due) return false;
    arm_timer(st, static_cast<uint32_t>(d) + 1);
    return false;
}

void alarm_timer_proc(ScriptScene& st) {
    AlarmState& s = st.alarms;
    s.timer_armed = false;
    uint64_t fired_before = s.fired;
    if (!alarm_step(st)) return;
    const AlarmEntry* first = alarm_first(st);
    if (!first) return;
    // After an alarm fired, the next may be overdue as well: step again at once. Otherwise
    // come back once the clock has passed the first one's due time (a timer of 0 would come
    // back before the clock moved and spin on a clock that only moves between messages).
    int32_t d = signed_diff(first->due, st.host->clock_ms());
    bool overdue = d < 0 && s.fired != fired_before;
    arm_timer(st, overdue ? 0 : static_cast<uint32_t>(std::max<int32_t>(d, 0)) + 1);
}

void Adjust(ScriptScene& st, uint32_t lateness) {
    trace_printf(st.doll, "Adjust: %lu\n", static_cast<unsigned long>(lateness));
    // Every entry moves by the same amount, so the heap's order stays as it is.
    for (AlarmEntry& e : st.alarms.heap) e.due += lateness;
}

void free_alarms(ScriptScene& st) {
    AlarmState& s = st.alarms;
    s.heap.clear();
    s.heap.shrink_to_fit();
    s.live.clear();
    s.waiting = 0;
    s.top_live = false;
    if (s.timer_armed) {
        s.timer_armed = false;
        st.host->timer_cancel();
    }
    s.armed_due = 0;
}

int32_t alarms_waiting(const ScriptScene& st) {
    return st.alarms.waiting;
}

} // namespace tolven
