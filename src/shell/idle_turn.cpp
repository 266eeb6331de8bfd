#include "shell/idle_turn.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>

#include "fkiss/alarms.h"

namespace tolven::shell {

bool (*idle_alarm_step)() = ::tolven::alarm_step;

void idle_turn_install() {
    static QAbstractEventDispatcher* installed = nullptr;
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    if (!d || d == installed) return;
    installed = d;
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [d] {
        if (idle_alarm_step && idle_alarm_step()) d->wakeUp();
    });
}

} // namespace tolven::shell
