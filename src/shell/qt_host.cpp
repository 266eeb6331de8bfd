#include "shell/qt_host.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "audio/mixer.h"
#include "model/trace.h"
#include "platform/sstp.h"
#include "play/stage.h"
#include "shell/edit_commands.h"
#include "shell/frame.h"
#include "shell/shell_state.h"
#include "shell/view_widget.h"
#include "shell/viewer.h"

namespace tolven::shell {

bool show_message_box(Frame& f, const std::string& text, int32_t kind) {
    return show_message_box(*f.viewer().answers, &f, text, kind);
}

bool show_message_box(Answers& answers, QWidget* owner, const std::string& text, int32_t kind) {
    if (std::optional<bool> answer = answers.message_box(text, kind)) return *answer;
    QMessageBox box(owner);
    box.setWindowTitle("TOLVEN");
    // The text may come from a doll: shown as the characters it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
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

QtHost::QtHost(Frame& frame) : frame_(frame) {
    clock_.start();
    timer_.setSingleShot(true);
    // Alarms wait on this timer to the millisecond instead of polling the clock.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The callback may arm the timer again, which replaces fire_: run a copy.
        std::function<void()> fire = fire_;
        if (fire) fire();
    });
}

QtHost::~QtHost() {
    timer_.stop();
}

// ---- media

audio::Mixer& QtHost::mixer() {
    if (!mixer_) {
        mixer_ = std::make_unique<audio::Mixer>([this](const std::string& line) {
            trace_printf(frame_.stage().doll, "%s\n", line.c_str());
        });
        mixer_->set_muted(!frame_.state().settings.sound);
    }
    return *mixer_;
}

bool QtHost::play_wave(const std::string& path, bool wait) {
    if (path.empty() && !mixer_) return false;
    return mixer().play_wave(path, wait);
}

bool QtHost::play_media(const std::string& path, bool loop) {
    if (path.empty() && !mixer_) return false;
    return mixer().play_media(path, loop);
}

void QtHost::wait_sounds(uint32_t max_ms) {
    if (mixer_) mixer_->wait_sounds(max_ms);
}

void QtHost::set_sound(bool on) {
    if (mixer_) mixer_->set_muted(!on);
}

// ---- painting: until the frame has made its view there is nothing to repaint

void QtHost::invalidate(const Rect& r) {
    if (ViewWidget* v = frame_.view()) v->invalidate(r);
    frame_.refresh_modified_mark();
}

void QtHost::paint_now() {
    if (ViewWidget* v = frame_.view()) v->paint_now();
}

void QtHost::surface_created() {
    if (!frame_.view()) return;
    frame_.border_color_apply();
    frame_.view()->viewport()->update();
}

void QtHost::show_status(const std::string& text) {
    frame_.set_status_text(QString::fromStdString(text));
    // The end of a drag says so too: a move in edit mode marks the doll modified.
    frame_.refresh_modified_mark();
}

// ---- time

uint32_t QtHost::clock_ms() {
    return static_cast<uint32_t>(clock_.elapsed());
}

void QtHost::timer_arm(uint32_t delay_ms, std::function<void()> fire) {
    fire_ = std::move(fire);
    timer_.start(static_cast<int>(std::min<uint32_t>(delay_ms, 0x7FFFFFFF)));
}

void QtHost::timer_cancel() {
    timer_.stop();
}

// ---- dialogs

void QtHost::tell_user(const std::string& text, MessageBoxKind kind) {
    trace_printf(frame_.stage().doll, "MessageBox: %d\n", static_cast<int>(kind));
    show_message_box(frame_, text, kind);
}

bool QtHost::ask_user(const std::string& question) {
    trace_printf(frame_.stage().doll, "MessageBox: %d\n", static_cast<int>(kBoxQuestion));
    return show_message_box(frame_, question, kBoxQuestion);
}

std::string QtHost::ask_file(const std::string& title, const std::string& filter) {
    if (std::optional<std::string> answer = frame_.viewer().answers->missing_file(title))
        return *answer;
    QString f = QFileDialog::getOpenFileName(&frame_, QString::fromStdString(title), QString(),
                                             QString::fromStdString(filter));
    return f.toStdString();
}

PopupOutcome QtHost::popup(const PopupMenu& menu, int32_t x, int32_t y) {
    PopupOutcome out;
    ViewWidget* v = frame_.view();
    if (!v) return out;
    QMenu m(v);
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
    QPoint at = v->viewport()->mapToGlobal(QPoint(x, y) + v->origin());
    QAction* chosen = m.exec(at);
    out.command = chosen ? chosen->data().toInt() : 0;
    return out;
}

// ---- window

void QtHost::close_main() {
    Frame* f = &frame_;
    QTimer::singleShot(0, f, [f] { f->close(); });
}

void QtHost::resize_view(int32_t width, int32_t height) {
    frame_.resize_view_to(width, height);
}

void QtHost::scroll_view(int32_t x, int32_t y) {
    if (ViewWidget* v = frame_.view()) v->scroll_to(x, y);
}

// Qt grabs the pointer for the view while a button is held; nothing more is needed.
void QtHost::capture(bool) {}

void QtHost::move_pointer(int32_t dx, int32_t dy) {
    QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
}

void QtHost::bars_changed() {
    if (ViewWidget* v = frame_.view()) v->sync_bars();
}

// The main window's layout gives the view the whole client area below the toolbar and above
// the status bar, which is the rectangle the core asks for.
void QtHost::place_view(const Rect&) {}

bool QtHost::zoom_changed() {
    frame_.zoom_changed();
    return true;
}

bool QtHost::fit_frame(int32_t width, int32_t height) {
    frame_.fit_frame_to_doll(width, height, true);
    return true;
}

void QtHost::set_shown(int32_t set, int32_t group) {
    frame_.set_shown(set, group);
}

void QtHost::toolbar_repaint() {
    if (QToolBar* t = frame_.toolbar()) t->repaint();
}

// ---- edit mode

void QtHost::select_point(SelectPhase phase, int32_t x, int32_t y) {
    edit_select_point(frame_, phase == SelectPhase::kDown, x, y);
}

void QtHost::highlight(Cel* cel) {
    edit_highlight(frame_, cel);
}

void QtHost::edit_menu(int32_t x, int32_t y) {
    edit_popup_menu(frame_, x, y);
}

void QtHost::properties(DollObject* obj, Cel* cel) {
    edit_properties(frame_, obj, cel);
}

// ---- mascot and system

bool QtHost::tell_mascot(const std::string& text) {
    return sstp_send(text);
}

bool QtHost::open_url(const std::string& url) {
    // The action has checked the scheme and asked the user.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

} // namespace tolven::shell
