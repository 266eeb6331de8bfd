#include "shell/idle_turn.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>

namespace tolven::shell {

bool (*alarm_step)() = nullptr;

void idle_turn_install() {
    static QAbstractEventDispatcher* installed = nullptr;
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    if (!d || d == installed) return;
    installed = d;
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [d] {
        if (alarm_step && alarm_step()) d->wakeUp();
    });
}

} // namespace tolven::shell
