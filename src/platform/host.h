// Everything the core asks of the outside world.
//
// A stage talks to exactly one host. The headless host (headless_host.h) records every call
// and keeps a virtual clock; the Qt host in the shell drives the real window. Every call has
// a default that does what a stage without a window needs (nothing, or "no answer"), so a host
// implements only the groups it can carry out.
//
// Groups: painting, time, media, dialogs, window, edit mode, mascot, system.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolven {

struct Cel;
struct DollObject;

// A half-open rectangle in window or image pixels.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum MessageBoxKind : int32_t { kBoxInfo = 0, kBoxWarning = 1, kBoxError = 2, kBoxQuestion = 3 };

// One item of a popup menu. Texts are UTF-8, with '&' marking a mnemonic ("&&" is a '&').
struct PopupItem {
    std::string text;
    int32_t command = 0; // 0 for an item that chooses nothing
    bool separator = false;
    bool grayed = false;
    bool checked = false;
};

struct PopupMenu {
    std::vector<PopupItem> items;
};

// What showing a popup gave: the chosen item's command (0 for none).
struct PopupOutcome {
    int32_t command = 0;
};

// Phases of the select-mode rectangle handed to edit mode.
enum class SelectPhase : int32_t { kDown = 0, kMove = 1 };

class Host {
  public:
    virtual ~Host() = default;

    // --- painting
    // The window needs repainting in this rectangle (window pixels).
    virtual void invalidate(const Rect& r) {}
    // Paint whatever is invalid now, before returning.
    virtual void paint_now() {}
    // A new offscreen image was made for the doll (size or depth changed).
    virtual void surface_created() {}
    // The status bar's text (UTF-8).
    virtual void show_status(const std::string& text) {}

    // --- time
    // Monotonic milliseconds.
    virtual uint32_t clock_ms() { return 0; }
    // Arms the one-shot timer to call `fire` after `delay_ms`; re-arming replaces it.
    virtual void timer_arm(uint32_t delay_ms, std::function<void()> fire) {}
    virtual void timer_cancel() {}

    // --- media
    // Plays a wave file at once, replacing a wave still playing; an empty path stops the
    // wave. `wait` marks a wave of a closing doll, which wait_sounds waits for. False when
    // nothing plays (no file, no audio, sound switched off).
    virtual bool play_wave(const std::string& path, bool wait) { return false; }
    // Other media (MIDI and whatever else the player reads). With `loop` it is the music,
    // started again at each end until stopped; without, the one-off sound, replacing the
    // previous one. An empty path stops the music or the sound. False when nothing plays.
    virtual bool play_media(const std::string& path, bool loop) { return false; }
    // Waits until the wave and the one-off sound have played to their end, at most
    // `max_ms` milliseconds. Cannot fail.
    virtual void wait_sounds(uint32_t max_ms) {}

    // --- dialogs
    // Tells the user something (UTF-8): a doll's notice, or a problem the core met. The viewer
    // shows it in a box with the caption "TOLVEN" and returns when it is closed; a host
    // without a window records or logs it.
    virtual void tell_user(const std::string& text, MessageBoxKind kind) {}
    // Asks the user a yes-or-no question (UTF-8); true for Yes. No answer is no.
    virtual bool ask_user(const std::string& question) { return false; }
    // Asks the user for a file; empty when cancelled.
    virtual std::string ask_file(const std::string& title, const std::string& filter) { return {}; }
    // Shows the menu at view point (x, y), tracks it and destroys it.
    virtual PopupOutcome popup(const PopupMenu& menu, int32_t x, int32_t y) { return {}; }

    // --- window
    // Closes the main window.
    virtual void close_main() {}
    // Resizes the frame so that the view shows this many window pixels.
    virtual void resize_view(int32_t width, int32_t height) {}
    // Scrolls the view so that this window pixel is at its top-left.
    virtual void scroll_view(int32_t x, int32_t y) {}
    // Captures the pointer for the view (on) or releases it (off).
    virtual void capture(bool on) {}
    // Moves the screen pointer by (dx, dy) window pixels (auto-scroll keeps it on the object).
    virtual void move_pointer(int32_t dx, int32_t dy) {}
    // The scroll bars changed (range, page, position or visibility).
    virtual void bars_changed() {}
    // Gives the view window this rectangle of the frame's client area.
    virtual void place_view(const Rect& r) {}
    // The zoom changed by Ctrl and the wheel; false when the window does not follow it, so
    // the core fits the frame to the viewport itself.
    virtual bool zoom_changed() { return false; }
    // Fits the frame to width x height image pixels at the current zoom; false when there
    // is no frame to fit.
    virtual bool fit_frame(int32_t width, int32_t height) { return false; }
    // The set and palette group on show changed: menu checks and the toolbar button.
    virtual void set_shown(int32_t set, int32_t group) {}
    // Repaints the toolbar at once (the set benchmark).
    virtual void toolbar_repaint() {}

    // --- edit mode
    // The selection rectangle in select mode (view pixels of the playfield).
    virtual void select_point(SelectPhase phase, int32_t x, int32_t y) {}
    // The highlighted cel; none clears it.
    virtual void highlight(Cel* cel) {}
    // The Edit menu as a popup at view point (x, y).
    virtual void edit_menu(int32_t x, int32_t y) {}
    // The property dialog of the object (cel none) or of one of its cels.
    virtual void properties(DollObject* obj, Cel* cel) {}

    // --- mascot
    // Hands a text (the doll's bytes, code page 932) to a desktop mascot; false when none
    // took it.
    virtual bool tell_mascot(const std::string& text) { return false; }

    // --- system
    // Opens an http or https address in the desktop's web browser (the caller has asked the
    // user); false when it could not. No program of the doll's choosing is ever run.
    virtual bool open_url(const std::string& url) { return false; }
};

} // namespace tolven
