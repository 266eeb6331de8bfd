#include "shell/script_keys.h"

#include <QKeyEvent>

#include "fkiss/keys.h"
#include "fkiss/pointer_events.h"
#include "play/stage.h"

namespace tolven::shell {

int script_key_of(const QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
    const int k = e->key();
    switch (k) {
    case Qt::Key_Up:
        return kKeyUp;
    case Qt::Key_Down:
        return kKeyDown;
    case Qt::Key_Left:
        return kKeyLeft;
    case Qt::Key_Right:
        return kKeyRight;
    case Qt::Key_Space:
        return kKeySpace;
    default:
        break;
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    return 0;
}

bool script_key_deliver(Stage& st, const QKeyEvent* e, bool down) {
    const int key = script_key_of(e);
    if (!key) return false;
    if (!down && e->isAutoRepeat()) return script_handles_key(st, key);
    return script_key(st, key, down);
}

} // namespace tolven::shell
