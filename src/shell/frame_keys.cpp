// The frame's keyboard routing and accelerator table (frame.h: handle_key).
#include <QKeyEvent>
#include <QScrollBar>

#include "play/pointer.h"
#include "play/stage.h"
#include "shell/frame.h"
#include "shell/script_keys.h"
#include "shell/shell_state.h"
#include "shell/view_widget.h"
#include "shell/viewer.h"

namespace tolven::shell {

using enum Command;

namespace {

// The digit of a digit key pressed with Shift, whatever the layout makes of it: the key code
// itself (keypad, test input) or the X11 key code of the main row (10-19 are 1-9, 0).
int shifted_digit(const QKeyEvent* e) {
    if (!(e->modifiers() & Qt::ShiftModifier)) return -1;
    if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) return e->key() - Qt::Key_0;
    quint32 sc = e->nativeScanCode();
    if (sc >= 10 && sc <= 19) return static_cast<int>((sc - 9) % 10);
    return -1;
}

} // namespace

bool Frame::handle_key(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    if (alt) return false;
    // A key the doll's scripts handle is theirs; the others keep the viewer's uses.
    if (!ctrl && viewer_.state.doll_loaded && script_key_deliver(*stage_, e, true)) return true;
    if (ctrl) {
        static const std::pair<int, Command> kCtrl[] = {
            {Qt::Key_O, kOpen},  {Qt::Key_R, kReload},   {Qt::Key_S, kSave},
            {Qt::Key_Z, kUndo},  {Qt::Key_Y, kRedo},     {Qt::Key_C, kCopy},
            {Qt::Key_V, kPaste}, {Qt::Key_I, kDollInfo}, {Qt::Key_F, kFullScreen},
        };
        for (auto [key, id] : kCtrl)
            if (e->key() == key) {
                accelerate(id);
                return true;
            }
        return false;
    }
    int digit = shifted_digit(e);
    if (digit >= 0) {
        accelerate(command_at(kGroup0, digit));
        return true;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
        if (viewer_.state.doll_loaded) pointer_cancel(*stage_);
        return true;
    case Qt::Key_PageUp:
        view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_PageDown:
        view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_Left:
        view_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        view_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Up:
        view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Down:
        view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_F4:
        accelerate(kRedo);
        return true;
    case Qt::Key_Home:
        accelerate(kInitialPosition);
        return true;
    case Qt::Key_Space:
        accelerate(kMinimize);
        return true;
    case Qt::Key_Tab:
        accelerate(kDollInfo);
        return true;
    default:
        break;
    }
    const QString t = e->text();
    if (t.size() != 1) return false;
    const QChar c = t[0];
    if (c >= '0' && c <= '9') {
        accelerate(command_at(kSet0, c.unicode() - '0'));
        return true;
    }
    static const std::pair<char, Command> kChars[] = {{'+', kZoomIn},    {'-', kZoomOut},
                                                      {'.', kNextSet},   {',', kPreviousSet},
                                                      {'>', kNextGroup}, {'<', kPreviousGroup}};
    for (auto [ch, id] : kChars)
        if (c == QChar(ch)) {
            accelerate(id);
            return true;
        }
    return false;
}

void Frame::accelerate(Command id) {
    // The accelerator of a grayed item does nothing, as the item itself would.
    QAction* a = action(id);
    if (!a || a->isEnabled()) command(id);
}

void Frame::keyPressEvent(QKeyEvent* e) {
    if (handle_key(e))
        e->accept();
    else
        QMainWindow::keyPressEvent(e);
}

} // namespace tolven::shell
