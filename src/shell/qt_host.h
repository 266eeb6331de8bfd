// The Qt host: the core's calls to the outside world carried out on the real window.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "platform/host.h"

class QWidget;

namespace tolven::audio {
class Mixer;
}

namespace tolven::shell {

class Answers;
class Frame;

// The host of the frame's stage: painting through the frame's view, the status bar, a clock
// and a one-shot timer of its own, message boxes, file dialogs and popup menus, and the
// window's answers (size, scrolling, bars, zoom, the set on show), sound and music through the
// mixer (opened at the first sound), texts for a desktop mascot through the SSTP client. The
// frame must outlive its host.
class QtHost : public Host {
  public:
    explicit QtHost(Frame& frame);
    ~QtHost() override;

    // painting
    void invalidate(const Rect& r) override;
    void paint_now() override;
    void surface_created() override;
    void show_status(const std::string& text) override;

    // time
    uint32_t clock_ms() override;
    void timer_arm(uint32_t delay_ms, std::function<void()> fire) override;
    void timer_cancel() override;

    // media: silent while the View menu's Sound is off
    bool play_wave(const std::string& path, bool wait) override;
    bool play_media(const std::string& path, bool loop) override;
    void wait_sounds(uint32_t max_ms) override;
    // Sound on or off at once (music goes on silently and is heard again).
    void set_sound(bool on);

    // dialogs
    void tell_user(const std::string& text, MessageBoxKind kind) override;
    bool ask_user(const std::string& question) override;
    std::string ask_file(const std::string& title, const std::string& filter) override;
    PopupOutcome popup(const PopupMenu& menu, int32_t x, int32_t y) override;

    // window
    void close_main() override;
    void resize_view(int32_t width, int32_t height) override;
    void scroll_view(int32_t x, int32_t y) override;
    void capture(bool on) override;
    void move_pointer(int32_t dx, int32_t dy) override;
    void bars_changed() override;
    void place_view(const Rect& r) override;
    bool zoom_changed() override;
    bool fit_frame(int32_t width, int32_t height) override;
    void set_shown(int32_t set, int32_t group) override;
    void toolbar_repaint() override;

    // edit mode
    void select_point(SelectPhase phase, int32_t x, int32_t y) override;
    void highlight(Cel* cel) override;
    void edit_menu(int32_t x, int32_t y) override;
    void properties(DollObject* obj, Cel* cel) override;

    // mascot and system
    bool tell_mascot(const std::string& text) override;
    bool open_url(const std::string& url) override;

  private:
    Frame& frame_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::function<void()> fire_;
    std::unique_ptr<audio::Mixer> mixer_;
    audio::Mixer& mixer();
};

// A message box with the caption "TOLVEN" owned by `owner` (or by none), of a kind of host.h;
// true for OK or Yes. `answers` answers it first when it will.
bool show_message_box(Answers& answers, QWidget* owner, const std::string& text, int32_t kind);
// The same, owned by the frame and answered by its viewer's answerer.
bool show_message_box(Frame& f, const std::string& text, int32_t kind);

} // namespace tolven::shell
