#include "shell/idle_turn.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>

#include "shell/viewer.h"

namespace tolven::shell {

void idle_turn_install(Viewer& v) {
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    if (!d || v.idle_turn) return;
    // The connection lives as long as its context object, which the viewer owns.
    v.idle_turn = std::make_unique<QObject>();
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, v.idle_turn.get(), [d, &v] {
        if (v.idle_step && v.idle_step()) d->wakeUp();
    });
}

} // namespace tolven::shell
