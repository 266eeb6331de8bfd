#include "shell/message_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <memory>

#include "shell/recent_menu.h"
#include "shell/shell_state.h"
#include "shell/text_font.h"

namespace tolven::shell {

std::function<std::string()> message_save_answer;

namespace {

MessageLog g_log;
std::unique_ptr<MessageWindow> g_window;

QString note_and(const std::string& text) {
    QString t = line_text(text);
    return g_log.cut ? QString::fromUtf8(message_cut_note(shell.english_ui)) + t : t;
}

// Hands the waiting text to the window, making it first (minimised unless an error came).
void deliver(MessageKind kind) {
    // A window the user closed is gone with its text; the next message starts a new one.
    if (g_window && !g_window->isVisible()) {
        g_window.reset();
        g_log.shown.clear();
        g_log.cut = false;
    }
    const bool made = !g_window;
    if (made) g_window = std::make_unique<MessageWindow>(shell.english_ui);
    bool all_again = false;
    std::string text = message_take(g_log, &all_again);
    if (all_again)
        g_window->put(note_and(g_log.shown), true);
    else
        g_window->put(line_text(text), false);
    if (kind == MessageKind::error) {
        g_window->showNormal();
        g_window->raise();
        g_window->activateWindow();
    } else if (made) {
        g_window->showMinimized();
    }
}

void output(MessageKind kind, std::string_view text) {
    std::FILE* stream = kind == MessageKind::trace ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), stream);
    if (kind == MessageKind::trace && !shell.settings.use_notepad) return;
    if (message_collect(g_log, kind, text)) deliver(kind);
}

} // namespace

MessageWindow::MessageWindow(bool english) : english_(english) {
    setWindowTitle(english ? "Message - TOLVEN" : "メッセージ - TOLVEN");
    edit_ = new QPlainTextEdit(this);
    edit_->setReadOnly(true);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setUndoRedoEnabled(false);
    // A fixed-pitch face of 16 pixels at 96 pixels per inch; Japanese comes from the face's
    // fallbacks.
    const QFont font = text_window_font(this);
    edit_->setFont(font);
    const int px = font.pixelSize();
    edit_->document()->setDocumentMargin(px / 4);
    setCentralWidget(edit_);

    QMenu* file = menuBar()->addMenu(english ? "&File" : "ファイル(&F)");
    file->addAction(english ? "Save &as..." : "名前を付けて保存(&A)...", this,
                    [this] { save_as(); });
    file->addAction(english ? "&Copy" : "コピー(&C)", this, [this] { copy_all(); });
    file->addSeparator();
    file->addAction(english ? "&Close" : "閉じる(&X)", this, [this] { close(); });
    resize(560, 360);
}

void MessageWindow::put(const QString& text, bool all_again) {
    QScrollBar* bar = edit_->verticalScrollBar();
    const bool at_end = bar->value() == bar->maximum();
    if (all_again) {
        edit_->setPlainText(text);
    } else {
        QTextCursor c(edit_->document());
        c.movePosition(QTextCursor::End);
        c.insertText(text);
    }
    if (at_end || all_again) bar->setValue(bar->maximum());
}

bool MessageWindow::save_to(const QString& path) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray bytes = edit_->toPlainText().toUtf8();
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += '\n';
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

void MessageWindow::save_as() {
    QString path = message_save_answer
                       ? QString::fromStdString(message_save_answer())
                       : QFileDialog::getSaveFileName(
                             this, english_ ? "Save as" : "名前を付けて保存", "messages.txt");
    if (path.isEmpty()) return;
    if (!save_to(path) && !message_save_answer)
        QMessageBox::warning(this, "TOLVEN",
                             english_ ? "The messages could not be saved."
                                      : "メッセージを保存できませんでした。");
}

void MessageWindow::copy_all() {
    QGuiApplication::clipboard()->setText(edit_->toPlainText());
}

void msg_trace(std::string_view text) {
    output(MessageKind::trace, text);
}

void msg_warning(std::string_view text) {
    output(MessageKind::warning, text);
}

void msg_error(std::string_view text) {
    output(MessageKind::error, text);
}

void msg_flush() {
    if (!g_log.waiting.empty()) deliver(MessageKind::warning);
}

MessageWindow* message_window() {
    return g_window.get();
}

const MessageLog& message_log() {
    return g_log;
}

void msg_window_close() {
    g_window.reset();
    g_log = MessageLog{};
}

int message_window_main(QApplication& app, bool english) {
    MessageWindow w(english);
    w.show();
    return app.exec();
}

} // namespace tolven::shell
