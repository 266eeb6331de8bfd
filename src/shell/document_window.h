// The document window: a read-only text window for the read-me files of dolls, in a
// fixed-pitch face that has the Japanese characters, with the text's encoding found from its
// bytes, shown in the status line and chosen again from the Encoding menu.
#pragma once

#include <QMainWindow>
#include <functional>
#include <string>

#include "model/text_encoding.h"

class QAction;
class QPlainTextEdit;

namespace tolven::shell {

class DocumentWindow : public QMainWindow {
  public:
    explicit DocumentWindow(bool english);
    // Reads the file (at most kDocumentShowMax bytes) and shows it in the encoding found;
    // false when it cannot be read.
    bool show_file(const std::string& path, const QString& title);
    // Shows the bytes in the encoding found.
    void show_bytes(std::string bytes, const QString& title);
    // Shows the same bytes again in another encoding.
    void set_encoding(TextEncoding enc);
    TextEncoding encoding() const { return encoding_; }
    QPlainTextEdit* edit() const { return edit_; }
    // The status line: the encoding and the line ends.
    QString status_text() const;
    // Called once after the window's text was first painted (benchmarks).
    std::function<void()> painted;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void refresh();
    QPlainTextEdit* edit_ = nullptr;
    std::string bytes_;
    TextEncoding encoding_ = TextEncoding::cp932;
    std::vector<std::pair<TextEncoding, QAction*>> choices_;
    bool english_ = true;
};

// The most of a document the window shows.
inline constexpr size_t kDocumentShowMax = size_t(16) << 20;

} // namespace tolven::shell
