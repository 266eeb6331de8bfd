// The script inspector: a window for doll artists that shows, live, the waiting alarms with
// their time left, the script variables with their values and the last events and actions
// run, and holds or single-steps the alarms. While it is closed it costs nothing: no timer
// runs and the scripts are not traced.
#pragma once

#include <QWidget>
#include <deque>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace tolven {
struct Stage;
}

namespace tolven::shell {

class Frame;

class ScriptInspector : public QWidget {
  public:
    // A window over the frame's stage, in the viewer's language; shown by the caller.
    ScriptInspector(Frame& frame, bool english);
    ~ScriptInspector() override;

    // Renews the tables and the list of events and actions from the stage. Cannot fail.
    void refresh();

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    // Starts or ends tracing the scripts into `lines_` and the refresh timer.
    void watch(bool on);
    void toggle_pause(bool paused);
    void step();
    Stage& stage_;
    bool english_;
    bool watching_ = false;
    QLabel* state_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* step_ = nullptr;
    QTableWidget* timers_ = nullptr;
    QTableWidget* variables_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QTimer* timer_ = nullptr;
    std::deque<std::string> lines_; // traced since the last refresh, at most kMaxLines
};

// View > Script inspector: shows the frame's inspector (made on first use) and raises it.
void script_inspector_show(Frame& f);

} // namespace tolven::shell
