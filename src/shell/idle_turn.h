// The FKiSS idle turn: whenever the event loop is about to wait, the alarm step runs; a busy
// answer makes the loop poll again at once instead of waiting. Nested loops (menus, modal
// dialogs) block through the same dispatcher, so the alarms keep running while they are open.
#pragma once

namespace tolven::shell {

// The step the idle turn runs (the alarms' alarm_step; tests put their own); true means
// busy (run again at once). None: always idle.
extern bool (*idle_alarm_step)();

// Connects the idle turn to the application's event dispatcher. Call once after the
// application object exists; later calls do nothing. Cannot fail.
void idle_turn_install();

} // namespace tolven::shell
