#include "shell/exit_on_signal.h"

#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include "platform/exit_signals.h"

namespace tolven::shell {

namespace {

int g_received = 0;

} // namespace

void exit_on_signal_install(QWidget& window) {
    int fd = exit_signals_install();
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &window);
    QPointer<QWidget> w(&window);
    QObject::connect(notifier, &QSocketNotifier::activated, [fd, w] {
        unsigned char b = 0;
        if (::read(fd, &b, 1) != 1) return;
        bool again = g_received != 0;
        g_received = b;
        if (!again && w && w->close()) return;
        QApplication::quit();
    });
}

int exit_signal_received() {
    return g_received;
}

} // namespace tolven::shell
