// The FKiSS idle turn: whenever the event loop is about to wait, the alarm step runs; a busy
// answer makes the loop poll again at once instead of waiting. Nested loops (menus, modal
// dialogs) block through the same dispatcher, so the alarms keep running while they are open.
#pragma once

#include <functional>

namespace tolven::shell {

// The alarm step of the main frame's stage; idle (false) while there is no frame.
bool main_frame_alarm_step();

// The step the idle turn runs (main_frame_alarm_step; tests put their own); true means busy
// (run again at once). None: always idle.
extern std::function<bool()> idle_alarm_step;

// Connects the idle turn to the application's event dispatcher. Call once after the
// application object exists; later calls do nothing. Cannot fail.
void idle_turn_install();

} // namespace tolven::shell
