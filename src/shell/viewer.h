// The running viewer: one record, made in main after the application object and gone before
// it, that owns everything the viewer keeps while it runs: the start-up state and settings,
// the message log and window, the help window, the open service, the crash log's folder,
// the answerer of the viewer's questions and, last made and first gone, the frame with its
// stage. Everything in the shell reaches what it needs through it (most often through the
// frame's viewer()) or through parameters; no widget outlives the application object.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "shell/answers.h"
#include "shell/crash_log.h"
#include "shell/message_window.h"
#include "shell/shell_state.h"

class QObject;

namespace tolven::shell {

class Frame;
class HelpWindow;
class LocalServer;

struct Viewer {
    // A viewer without a frame; english_ui from `english`. Message boxes are centred from now
    // on (the application object must exist).
    explicit Viewer(bool english = true);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // Makes the frame (closing and destroying one made before) and answers it.
    Frame& make_frame();

    // The start-up state, what the next open works on, the settings and the recent list.
    ShellState state;
    // The message log and the message window.
    MessageOutput messages;
    // The help window once shown, until it is destroyed.
    QPointer<HelpWindow> help;
    // Who answers the viewer's questions: the person through the real dialogs, or a test.
    std::unique_ptr<Answers> answers = std::make_unique<Answers>();
    // The step the idle turn runs (the frame's alarm step unless a test put its own); true
    // means busy (run again at once).
    std::function<bool()> idle_step;
    // The exit signal that came, or 0; and whether the frame is to be shut down as File >
    // Exit does once the event loop has ended (exit_on_signal.h).
    int exit_signal = 0;
    bool shut_down_after_loop = false;
    // Where the crash log goes.
    CrashLog crash_log;
    // The open service (per-user local socket), while it runs.
    std::unique_ptr<LocalServer> open_service;
    // The filter that centres every message box as it is shown.
    std::unique_ptr<QObject> box_centring;
    // The idle turn's connection to the event dispatcher, once installed (idle_turn.h).
    std::unique_ptr<QObject> idle_turn;
    // The main window; declared last, so that it goes first.
    std::unique_ptr<Frame> frame;
};

// The alarm step of the viewer's frame; idle (false) while there is no frame.
bool frame_alarm_step(Viewer& v);

} // namespace tolven::shell
