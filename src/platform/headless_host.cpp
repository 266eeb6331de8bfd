#include "platform/headless_host.h"

#include <cstdio>

namespace tolven {

void HeadlessHost::clear() {
    now_ms = 0;
    timer_armed = false;
    timer_due = 0;
    timer_fire = nullptr;
    calls.clear();
    invalidated.clear();
    call_count = 0;
    paint_count = 0;
    media_answer = true;
}

void HeadlessHost::advance(uint32_t ms) {
    uint32_t end = now_ms + ms;
    while (timer_armed && static_cast<int32_t>(timer_due - end) <= 0) {
        now_ms = timer_due;
        timer_armed = false;
        // The callback may re-arm the timer, which replaces timer_fire: call a copy.
        std::function<void()> fire = timer_fire;
        if (fire) fire();
    }
    now_ms = end;
}

namespace {

// Keeps the newer half of a full record.
template <class T> void keep_recent(std::vector<T>& v, size_t keep) {
    if (v.size() < 2 * keep) return;
    v.erase(v.begin(), v.end() - static_cast<std::ptrdiff_t>(keep));
}

} // namespace

void HeadlessHost::record(std::string line) {
    ++call_count;
    keep_recent(calls, kCallLogKeep);
    calls.push_back(std::move(line));
}

void HeadlessHost::invalidate(const Rect& r) {
    keep_recent(invalidated, kCallLogKeep);
    invalidated.push_back(r);
    char buf[96];
    std::snprintf(buf, sizeof buf, "invalidate %d %d %d %d", r.left, r.top, r.right, r.bottom);
    record(buf);
}

void HeadlessHost::paint_now() {
    ++paint_count;
    record("paint_now");
}

void HeadlessHost::timer_arm(uint32_t delay, std::function<void()> fire) {
    timer_armed = true;
    timer_due = now_ms + delay;
    timer_fire = std::move(fire);
    record("timer_arm " + std::to_string(delay));
}

void HeadlessHost::timer_cancel() {
    timer_armed = false;
    record("timer_cancel");
}

bool HeadlessHost::play_wave(const std::string& path, bool wait) {
    record(std::string("play_wave ") + (wait ? "wait " : "") + path);
    return media_answer && !path.empty();
}

bool HeadlessHost::play_media(const std::string& path, bool loop) {
    record(std::string("play_media ") + (loop ? "loop " : "") + path);
    return media_answer && !path.empty();
}

void HeadlessHost::wait_sounds(uint32_t max_ms) {
    record("wait_sounds " + std::to_string(max_ms));
}

void HeadlessHost::tell_user(const std::string& text, MessageBoxKind kind) {
    record("tell_user " + std::to_string(kind) + " " + text);
}

bool HeadlessHost::ask_user(const std::string& question) {
    record("ask_user " + question);
    return ask_answer;
}

std::string HeadlessHost::ask_file(const std::string& title, const std::string&) {
    record("ask_file " + title);
    return ask_file_answer;
}

PopupOutcome HeadlessHost::popup(const PopupMenu& menu, int32_t x, int32_t y) {
    if (popup_answer) return popup_answer(menu, x, y);
    return {};
}

bool HeadlessHost::tell_mascot(const std::string& text) {
    record("tell_mascot " + text);
    return false;
}

bool HeadlessHost::open_url(const std::string& url) {
    record("open_url " + url);
    return true;
}

void HeadlessHost::close_main() {
    record("close_main");
}

void HeadlessHost::resize_view(int32_t w, int32_t h) {
    record("resize_view " + std::to_string(w) + " " + std::to_string(h));
}

void HeadlessHost::scroll_view(int32_t x, int32_t y) {
    record("scroll_view " + std::to_string(x) + " " + std::to_string(y));
}

} // namespace tolven
