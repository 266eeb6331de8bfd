#include "shell/pointer_bridge.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include "render/pointer.h"
#include "render/view_hooks.h"
#include "shell/frame.h"
#include "shell/view_widget.h"

namespace tolven::shell {

namespace {

Frame* g_frame = nullptr;

PopupOutcome popup(const PopupMenu& menu, int32_t x, int32_t y) {
    PopupOutcome out;
    if (!g_frame) return out;
    QMenu m(g_frame->view());
    for (const PopupItem& it : menu.items) {
        if (it.separator) {
            m.addSeparator();
            continue;
        }
        QAction* a = m.addAction(QString::fromStdString(it.text));
        a->setEnabled(!it.grayed);
        a->setCheckable(it.checked);
        a->setChecked(it.checked);
        a->setData(it.command);
    }
    QPoint at = g_frame->view()->viewport()->mapToGlobal(QPoint(x, y) + g_frame->view()->origin());
    QAction* chosen = m.exec(at);
    out.command = chosen ? chosen->data().toInt() : 0;
    return out;
}

void move_pointer(int32_t dx, int32_t dy) {
    QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
}

// Qt grabs the pointer for the view while a button is held; nothing more is needed.
void capture(bool) {}

// The core changed its scroll bars: the view's bars show them.
void bars_changed() {
    if (g_frame && g_frame->view()) g_frame->view()->sync_bars();
}

// Ctrl and the wheel zoomed: menus and the frame follow.
void zoom_changed() {
    if (g_frame) g_frame->zoom_changed();
}

} // namespace

uint32_t pointer_keys(const QMouseEvent* e) {
    uint32_t k = 0;
    if (e->buttons() & Qt::LeftButton) k |= kKeyLButton;
    if (e->buttons() & Qt::RightButton) k |= kKeyRButton;
    if (e->modifiers() & Qt::ShiftModifier) k |= kKeyShift;
    if (e->modifiers() & Qt::ControlModifier) k |= kKeyControl;
    return k;
}

void pointer_bridge_install(Frame& f) {
    g_frame = &f;
    view_hooks.popup = popup;
    view_hooks.move_pointer = move_pointer;
    view_hooks.capture = capture;
    view_hooks.zoom_changed = zoom_changed;
    view_hooks.bars_changed = bars_changed;
    pointer_install_fkiss_hooks();
}

} // namespace tolven::shell
