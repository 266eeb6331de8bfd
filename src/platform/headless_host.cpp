#include "platform/headless_host.h"

#include <cstdio>

namespace tolven {

namespace {

HeadlessHost g_headless;

void note(const std::string& line) { g_headless.calls.push_back(line); }

void hh_invalidate(void*, const Rect& r) {
    g_headless.invalidated.push_back(r);
    char buf[96];
    std::snprintf(buf, sizeof buf, "invalidate %d %d %d %d", r.left, r.top, r.right, r.bottom);
    note(buf);
}
void hh_paint_now(void*) { note("paint_now"); }
uint32_t hh_clock(void*) { return g_headless.now_ms; }
void hh_timer_arm(void*, uint32_t delay, void (*fire)()) {
    g_headless.timer_armed = true;
    g_headless.timer_due = g_headless.now_ms + delay;
    g_headless.timer_fire = fire;
    note("timer_arm " + std::to_string(delay));
}
void hh_timer_cancel(void*) {
    g_headless.timer_armed = false;
    note("timer_cancel");
}
void hh_play_wave(void*, const std::string& path, bool wait) {
    note(std::string("play_wave ") + (wait ? "wait " : "") + path);
}
void hh_play_media(void*, const std::string& path, bool loop) {
    note(std::string("play_media ") + (loop ? "loop " : "") + path);
}
bool hh_message_box(void*, const std::string& text, int32_t kind) {
    note("message_box " + std::to_string(kind) + " " + text);
    return g_headless.message_box_answer;
}
std::string hh_ask_file(void*, const std::string& title, const std::string&) {
    note("ask_file " + title);
    return g_headless.ask_file_answer;
}
bool hh_tell_mascot(void*, const std::string& text) {
    note("tell_mascot " + text);
    return false;
}
int hh_run_command(void*, const std::string& command) {
    note("run_command " + command);
    return 0;
}
void hh_close_main(void*) { note("close_main"); }
void hh_resize_view(void*, int32_t w, int32_t h) {
    note("resize_view " + std::to_string(w) + " " + std::to_string(h));
}
void hh_scroll_view(void*, int32_t x, int32_t y) {
    note("scroll_view " + std::to_string(x) + " " + std::to_string(y));
}

} // namespace

HeadlessHost& headless() { return g_headless; }

Host headless_host() {
    Host h;
    h.invalidate = hh_invalidate;
    h.paint_now = hh_paint_now;
    h.clock_ms = hh_clock;
    h.timer_arm = hh_timer_arm;
    h.timer_cancel = hh_timer_cancel;
    h.play_wave = hh_play_wave;
    h.play_media = hh_play_media;
    h.message_box = hh_message_box;
    h.ask_file = hh_ask_file;
    h.tell_mascot = hh_tell_mascot;
    h.run_command = hh_run_command;
    h.close_main = hh_close_main;
    h.resize_view = hh_resize_view;
    h.scroll_view = hh_scroll_view;
    return h;
}

void headless_install() {
    g_headless = HeadlessHost{};
    host_install(headless_host());
}

void headless_advance(uint32_t ms) {
    uint32_t end = g_headless.now_ms + ms;
    while (g_headless.timer_armed && static_cast<int32_t>(g_headless.timer_due - end) <= 0) {
        g_headless.now_ms = g_headless.timer_due;
        g_headless.timer_armed = false;
        if (g_headless.timer_fire) g_headless.timer_fire();
    }
    g_headless.now_ms = end;
}

} // namespace tolven
