// The view's mouse and wheels in the core's terms: button and move events of the view in
// client pixels become pointer_press, pointer_move and pointer_release of the stage, wheel
// events wheel_vertical and wheel_horizontal. What the core asks back (the popup, the pointer
// warp, the capture) the Qt host does.
#pragma once

#include <QPoint>

#include "play/pointer.h"

class QMouseEvent;
class QWheelEvent;

namespace tolven {
struct Stage;
}

namespace tolven::shell {

// The core's pointer event of a mouse event at view point `at` (the playfield's window
// pixels): the button pressed or released (the right one for the right button, else the
// left), whether the left button is held, Shift and Control.
PointerEvent pointer_event(const QMouseEvent& e, QPoint at);

// A press, move or release of the view at `at`. Buttons other than the left and the right
// are not the core's. Cannot fail.
void bridge_press(Stage& st, const QMouseEvent& e, QPoint at);
void bridge_move(Stage& st, const QMouseEvent& e, QPoint at);
void bridge_release(Stage& st, const QMouseEvent& e, QPoint at);

// A wheel event: the vertical wheel when it turned, else the horizontal one. False when the
// event goes to the platform's own handling (Shift, or Control on the horizontal wheel).
bool bridge_wheel(Stage& st, const QWheelEvent& e);

} // namespace tolven::shell
