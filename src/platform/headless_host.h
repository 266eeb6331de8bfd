// The headless host: a virtual clock that tests advance by hand and a record of the calls.
//
// The record is bounded: it keeps at least the last kCallLogKeep calls (and invalidated
// rectangles), dropping the older half whenever it reaches twice that, so a long headless play
// holds a few megabytes whatever it runs; the counters count every call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace tolven {

class HeadlessHost : public Host {
  public:
    uint32_t now_ms = 0;
    bool timer_armed = false;
    uint32_t timer_due = 0;
    std::function<void()> timer_fire;
    static constexpr size_t kCallLogKeep = 32768;
    std::vector<std::string> calls; // one line per recent call, e.g. "invalidate 0 0 448 320"
    std::vector<Rect> invalidated;  // recent invalidated rectangles
    uint64_t call_count = 0;        // every call recorded since clear
    uint64_t paint_count = 0;       // paint_now calls since clear
    bool ask_answer = true;         // what ask_user answers
    bool media_answer = true;       // what play_wave and play_media answer
    std::string ask_file_answer;
    // When set, popups are handed here (tolven-cli prints them); otherwise nothing is chosen.
    std::function<PopupOutcome(const PopupMenu&, int32_t, int32_t)> popup_answer;

    // Forgets the record and sets the clock back to 0. Cannot fail.
    void clear();
    // Advances the virtual clock by `ms`, firing the one-shot timer when it falls due.
    void advance(uint32_t ms);

    // Appends one line to the record (dropping its older half when full). Cannot fail.
    void record(std::string line);

    void invalidate(const Rect& r) override;
    void paint_now() override;
    uint32_t clock_ms() override { return now_ms; }
    void timer_arm(uint32_t delay_ms, std::function<void()> fire) override;
    void timer_cancel() override;
    bool play_wave(const std::string& path, bool wait) override;
    bool play_media(const std::string& path, bool loop) override;
    void wait_sounds(uint32_t max_ms) override;
    void tell_user(const std::string& text, MessageBoxKind kind) override;
    bool ask_user(const std::string& question) override;
    std::string ask_file(const std::string& title, const std::string& filter) override;
    PopupOutcome popup(const PopupMenu& menu, int32_t x, int32_t y) override;
    bool tell_mascot(const std::string& text) override;
    bool open_url(const std::string& url) override;
    void close_main() override;
    void resize_view(int32_t w, int32_t h) override;
    void scroll_view(int32_t x, int32_t y) override;
};

} // namespace tolven
