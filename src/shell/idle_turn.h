// The FKiSS idle turn: whenever the event loop is about to wait, the viewer's idle step runs;
// a busy answer makes the loop poll again at once instead of waiting. Nested loops (menus,
// modal dialogs) block through the same dispatcher, so the alarms keep running while they
// are open.
#pragma once

namespace tolven::shell {

struct Viewer;

// Connects the idle turn of `v` (its idle_step) to the application's event dispatcher until
// `v` goes. Call after the application object exists; a second call does nothing. Cannot
// fail.
void idle_turn_install(Viewer& v);

} // namespace tolven::shell
