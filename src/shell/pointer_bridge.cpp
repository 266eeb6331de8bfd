#include "shell/pointer_bridge.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include "play/scroll.h"
#include "play/stage.h"

namespace tolven::shell {

namespace {

bool core_button(Qt::MouseButton b) {
    return b == Qt::LeftButton || b == Qt::RightButton;
}

} // namespace

PointerEvent pointer_event(const QMouseEvent& e, QPoint at) {
    PointerEvent p;
    p.x = at.x();
    p.y = at.y();
    p.button = e.button() == Qt::RightButton ? PointerButton::kRight : PointerButton::kLeft;
    p.left_held = e.buttons() & Qt::LeftButton;
    p.shift = e.modifiers() & Qt::ShiftModifier;
    p.control = e.modifiers() & Qt::ControlModifier;
    return p;
}

void bridge_press(Stage& st, const QMouseEvent& e, QPoint at) {
    if (core_button(e.button())) pointer_press(st, pointer_event(e, at));
}

void bridge_move(Stage& st, const QMouseEvent& e, QPoint at) {
    pointer_move(st, pointer_event(e, at));
}

void bridge_release(Stage& st, const QMouseEvent& e, QPoint at) {
    if (core_button(e.button())) pointer_release(st, pointer_event(e, at));
}

bool bridge_wheel(Stage& st, const QWheelEvent& e) {
    const QPoint d = e.angleDelta();
    const bool shift = e.modifiers() & Qt::ShiftModifier;
    const bool control = e.modifiers() & Qt::ControlModifier;
    return d.y() != 0 ? wheel_vertical(st, d.y(), shift, control)
                      : wheel_horizontal(st, d.x(), shift, control);
}

} // namespace tolven::shell
