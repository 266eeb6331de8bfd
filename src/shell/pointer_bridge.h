// The view's mouse and the core's pointer interaction: button and move events of the view in
// client pixels become View_OnLButtonDown and the others; the popup menu, the pointer warp
// and the capture the core asks for are done with Qt.
#pragma once

#include <cstdint>

class QMouseEvent;

namespace tolven::shell {

class Frame;

// Installs the view hooks (popup, pointer warp, capture, the scroll bars, zooming) and the
// core's drag hooks into the FKiSS runtime; the frame then puts its own view hooks (fitting,
// scrolling) over them.
void pointer_bridge_install(Frame& f);

// The core's key flags (buttons, Shift, Control) of a mouse event.
uint32_t pointer_keys(const QMouseEvent* e);

} // namespace tolven::shell
