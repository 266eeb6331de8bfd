#include "shell/qt_host.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <algorithm>

#include "shell/frame.h"
#include "shell/view_widget.h"

namespace tolven::shell {

std::function<bool(const std::string&, int32_t)> message_box_answer;
std::function<std::string(const std::string& title)> ask_file_answer;

namespace {

Frame* frame_of(void* user) {
    return static_cast<Frame*>(user);
}

QElapsedTimer& process_clock() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

// The one-shot timer of the core.
QTimer& core_timer() {
    static QTimer* t = [] {
        auto* q = new QTimer;
        q->setSingleShot(true);
        return q;
    }();
    return *t;
}
void (*g_fire)() = nullptr;

// Until the frame has made its view there is nothing to repaint.
void qh_invalidate(void* user, const Rect& r) {
    Frame* f = frame_of(user);
    if (f && f->view()) f->view()->invalidate(r);
}
void qh_paint_now(void* user) {
    Frame* f = frame_of(user);
    if (f && f->view()) f->view()->paint_now();
}
uint32_t qh_clock(void*) {
    return static_cast<uint32_t>(process_clock().elapsed());
}
void qh_timer_arm(void*, uint32_t delay, void (*fire)()) {
    static bool connected = false;
    if (!connected) {
        QObject::connect(&core_timer(), &QTimer::timeout, [] {
            if (g_fire) g_fire();
        });
        connected = true;
    }
    g_fire = fire;
    core_timer().start(static_cast<int>(std::min<uint32_t>(delay, 0x7FFFFFFF)));
}
void qh_timer_cancel(void*) {
    core_timer().stop();
}
// Sound belongs to the sound layer; until it exists waves and music stay silent.
void qh_play_wave(void*, const std::string&, bool) {}
void qh_play_media(void*, const std::string&, bool) {}
bool qh_message_box(void* user, const std::string& text, int32_t kind) {
    return show_message_box(frame_of(user), text, kind);
}
std::string qh_ask_file(void* user, const std::string& title, const std::string& filter) {
    if (ask_file_answer) return ask_file_answer(title);
    QString f = QFileDialog::getOpenFileName(frame_of(user), QString::fromStdString(title),
                                             QString(), QString::fromStdString(filter));
    return f.toStdString();
}
bool qh_tell_mascot(void*, const std::string&) {
    return false;
}
int qh_run_command(void*, const std::string& command) {
    // Only reached in debug mode (the action checks it): the user asked for this shell.
    return QProcess::execute("/bin/sh", {"-c", QString::fromStdString(command)});
}
void qh_close_main(void* user) {
    if (Frame* f = frame_of(user)) QTimer::singleShot(0, f, [f] { f->close(); });
}
void qh_resize_view(void* user, int32_t w, int32_t h) {
    if (Frame* f = frame_of(user)) f->resize_view_to(w, h);
}
void qh_scroll_view(void* user, int32_t x, int32_t y) {
    Frame* f = frame_of(user);
    if (f && f->view()) f->view()->scroll_to(x, y);
}

} // namespace

bool show_message_box(Frame* frame, const std::string& text, int32_t kind) {
    if (message_box_answer) return message_box_answer(text, kind);
    QMessageBox box(frame);
    box.setWindowTitle("TOLVEN");
    box.setText(QString::fromStdString(text));
    switch (kind) {
    case kBoxWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case kBoxError:
        box.setIcon(QMessageBox::Critical);
        break;
    case kBoxQuestion:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setIcon(QMessageBox::Information);
        break;
    }
    int r = box.exec();
    return r == QMessageBox::Ok || r == QMessageBox::Yes;
}

Host qt_host(Frame* frame) {
    process_clock();
    Host h;
    h.user = frame;
    h.invalidate = qh_invalidate;
    h.paint_now = qh_paint_now;
    h.clock_ms = qh_clock;
    h.timer_arm = qh_timer_arm;
    h.timer_cancel = qh_timer_cancel;
    h.play_wave = qh_play_wave;
    h.play_media = qh_play_media;
    h.message_box = qh_message_box;
    h.ask_file = qh_ask_file;
    h.tell_mascot = qh_tell_mascot;
    h.run_command = qh_run_command;
    h.close_main = qh_close_main;
    h.resize_view = qh_resize_view;
    h.scroll_view = qh_scroll_view;
    return h;
}

void qt_host_install(Frame* frame) {
    host_install(qt_host(frame));
}

} // namespace tolven::shell
