// The message window: a window of the viewer itself, titled "メッセージ - TOLVEN" or
// "Message - TOLVEN", showing the reader's warnings and errors and, when the user wants it,
// the traces. Its text can be saved to a file and copied. Every message also goes to the
// standard streams (traces to the output, warnings and errors to the error stream).
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <string_view>

#include "shell/message_log.h"

class QApplication;
class QPlainTextEdit;

namespace tolven::shell {

class Answers;
struct Viewer;

class MessageWindow : public QMainWindow {
  public:
    // A hidden window with a read-only text view in a fixed-pitch font of 16 pixels at 96
    // pixels per inch, and the File menu (Save as..., Copy, Close).
    // Save as... asks `answers` first (none: the file dialog).
    explicit MessageWindow(bool english, Answers* answers = nullptr);
    QPlainTextEdit* edit() const { return edit_; }
    // Adds text at the end; with `all_again` the whole text is set to `text`.
    void put(const QString& text, bool all_again);
    // Writes the window's text as UTF-8 to `path` without losing the file it replaces; false
    // when that fails.
    bool save_to(const QString& path);
    // The Save as... item: asks for a file and saves; a failure is said in a message box.
    void save_as();
    // The whole text on the clipboard.
    void copy_all();

  private:
    QPlainTextEdit* edit_ = nullptr;
    bool english_ = true;
    Answers* answers_ = nullptr;
};

// What the viewer's messages went to: the log and the window, made with the first message
// handed on (none before).
struct MessageOutput {
    MessageLog log;
    std::unique_ptr<MessageWindow> window;
};

// The three kinds of output of the viewer `v`, in the language of its interface. A trace
// reaches the window only while UseNotepad is on.
void msg_trace(Viewer& v, std::string_view text);
void msg_warning(Viewer& v, std::string_view text);
void msg_error(Viewer& v, std::string_view text);
// Hands on the warnings still waiting (at the end of every load).
void msg_flush(Viewer& v);

// Closes the window and forgets its text (at exit).
void msg_window_close(MessageOutput& out);

// The `notepad` command line: the message window alone, until it is closed.
int message_window_main(QApplication& app, bool english);

} // namespace tolven::shell
