// The viewer's main loop on the headless host's virtual clock: alarms fire exactly at their
// due times, however long the scripts take in real time. tolven-cli play and the tests run
// animations with it.
#pragma once

#include <cstdint>

namespace tolven {

struct ScriptScene;
class HeadlessHost;

// Runs the alarms until every alarm due at or before tick `through` (the virtual clock, in
// signed 32-bit order) has fired; the clock then reads `through` + 1, or later when handlers
// moved it on. Each turn first hands the host's one-shot timer its call when it is due, then
// gives the alarms their idle turn (alarm_step) as the main loop does: after an alarm fired the
// turn comes again at once, while the step is busy without firing the clock moves on by one
// millisecond, and while it is idle the clock moves on to the timer's due time. Cannot fail.
void virtual_run_through(ScriptScene& st, HeadlessHost& host, uint32_t through);

} // namespace tolven
