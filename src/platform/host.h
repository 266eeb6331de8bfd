// Everything the core asks of the outside world.
//
// A host is one record of callbacks installed at start-up (host_install). The core calls
// only through `host()`; the headless host (headless_host.h) records every call and keeps a
// virtual clock, the Qt host in the shell drives the real window.
#pragma once

#include <cstdint>
#include <string>

namespace tolven {

// A half-open rectangle in window or image pixels.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum MessageBoxKind : int32_t { kBoxInfo = 0, kBoxWarning = 1, kBoxError = 2, kBoxQuestion = 3 };

struct Host {
    void* user = nullptr;
    // The window needs repainting in this rectangle (window pixels).
    void (*invalidate)(void* user, const Rect& r) = nullptr;
    // Paint whatever is invalid now, before returning.
    void (*paint_now)(void* user) = nullptr;
    // Monotonic milliseconds.
    uint32_t (*clock_ms)(void* user) = nullptr;
    // Arms the one-shot timer to call `fire` after `delay_ms`; re-arming replaces it.
    void (*timer_arm)(void* user, uint32_t delay_ms, void (*fire)()) = nullptr;
    void (*timer_cancel)(void* user) = nullptr;
    // Plays a wave file (empty path stops); `wait` plays it to its end before returning.
    void (*play_wave)(void* user, const std::string& path, bool wait) = nullptr;
    // Plays other media (MIDI and the rest); `loop` restarts it at its end. Empty path stops.
    void (*play_media)(void* user, const std::string& path, bool loop) = nullptr;
    // A message box with the caption "TOLVEN"; the answer is true for OK or Yes.
    bool (*message_box)(void* user, const std::string& text, int32_t kind) = nullptr;
    // Asks the user for a file; empty when cancelled.
    std::string (*ask_file)(void* user, const std::string& title, const std::string& filter) =
        nullptr;
    // Hands a text to a desktop mascot; false when none took it.
    bool (*tell_mascot)(void* user, const std::string& text) = nullptr;
    // Runs a command through the system command interpreter and waits; its exit status.
    int (*run_command)(void* user, const std::string& command) = nullptr;
    // Closes the main window.
    void (*close_main)(void* user) = nullptr;
    // Resizes the frame so that the view shows this many window pixels.
    void (*resize_view)(void* user, int32_t width, int32_t height) = nullptr;
    // Scrolls the view so that this window pixel is at its top-left.
    void (*scroll_view)(void* user, int32_t x, int32_t y) = nullptr;
};

// Installs the host; every call of the core goes to it from then on.
void host_install(const Host& h);

// The installed host. Before any install it is the headless host.
const Host& host();

} // namespace tolven
