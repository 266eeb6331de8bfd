#include "shell/idle_turn.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>

#include "fkiss/alarms.h"
#include "play/stage.h"
#include "shell/frame.h"

namespace tolven::shell {

bool main_frame_alarm_step() {
    Frame* f = main_frame();
    // While an alarm is merely close, the one-shot timer wakes the loop when it falls due
    // rather than the loop spinning until then.
    return f && alarm_step(f->stage()) && alarm_sleep_until_due(f->stage());
}

std::function<bool()> idle_alarm_step = main_frame_alarm_step;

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
