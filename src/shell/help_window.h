// The help window: the manual's pages in a text browser with a contents list, Back, Forward
// and Contents buttons, and a find field that searches the page on show.
#pragma once

#include <QMainWindow>
#include <QUrl>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace tolven::shell {

// One page of the manual: its file (the same in every language) and its titles.
struct HelpPage {
    const char* file;
    const char* ja;
    const char* en;
};

// The manual's pages in the order of its table of contents.
const std::vector<HelpPage>& help_pages();

class HelpWindow : public QMainWindow {
  public:
    // A window over the manual in `folder` (one language's pages), in English or Japanese.
    HelpWindow(const QString& folder, bool english, QWidget* parent = nullptr);

    // Shows the page (a file of the folder, with an optional "#anchor") and scrolls to the
    // anchor. Answers false when the page does not exist (nothing changes then).
    bool open_page(const QString& page);

    // Searches the page on show for `text` from the cursor on, forwards or backwards, going
    // round at the end; selects and shows what it found. False when it is not on the page.
    bool find(const QString& text, bool backwards = false);

    QTextBrowser* browser() const { return browser_; }
    QString folder() const { return folder_; }
    bool english() const { return english_; }

  private:
    void sync_contents();

    QString folder_;
    bool english_;
    QTextBrowser* browser_ = nullptr;
    QListWidget* contents_ = nullptr;
    QLineEdit* find_field_ = nullptr;
    QLabel* find_result_ = nullptr;
};

} // namespace tolven::shell
