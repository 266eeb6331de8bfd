#include "cli/play_pointer.h"

#include <cstdio>
#include <cstdlib>

#include "fkiss/keys.h"
#include "fkiss/pointer_events.h"
#include "fkiss/virtual_loop.h"
#include "model/text.h"
#include "platform/headless_host.h"
#include "play/pointer.h"
#include "play/pointer_popup.h"
#include "play/scroll.h"
#include "play/stage.h"
#include "render/view_state.h"

namespace tolven::cli {

namespace {

constexpr long kCoordinateLimit = 1000000;

bool parse_coordinate(const std::string& s, int32_t& v) {
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || n < -kCoordinateLimit || n > kCoordinateLimit) return false;
    v = static_cast<int32_t>(n);
    return true;
}

// "X,Y" or, with `many`, "X1,Y1:X2,Y2:...".
bool parse_points(const std::string& text, bool many,
                  std::vector<std::pair<int32_t, int32_t>>& out) {
    size_t at = 0;
    while (true) {
        size_t end = text.find(':', at);
        std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t comma = part.find(',');
        int32_t x = 0, y = 0;
        if (comma == std::string::npos || !parse_coordinate(part.substr(0, comma), x) ||
            !parse_coordinate(part.substr(comma + 1), y))
            return false;
        out.emplace_back(x, y);
        if (end == std::string::npos) break;
        if (!many) return false;
        at = end + 1;
    }
    return true;
}

bool is_key(const std::string& k) {
    return k == "--key" || k == "--key-down" || k == "--key-up";
}

bool is_gesture(const std::string& k) {
    return k == "--click" || k == "--drag" || k == "--right" || k == "--shift" || k == "--move" ||
           is_key(k);
}

void print_popup_line(const PopupItem& item) {
    if (item.separator)
        std::puts("----");
    else
        std::printf("%s\n", terminal_trace(item.text, false).c_str());
}

PopupOutcome print_popup(const PopupMenu& menu, int32_t, int32_t) {
    for (const PopupItem& item : menu.items) print_popup_line(item);
    return PopupOutcome{};
}

// Playfield pixels to client pixels with the view's zoom and scroll when the gesture began.
struct ToClient {
    explicit ToClient(const Stage& st)
        : sx(st.view.scroll_image_x), sy(st.view.scroll_image_y),
          z(st.view.zoom ? st.view.zoom : 4) {}
    int32_t sx, sy;
    uint32_t z;
    std::pair<int32_t, int32_t> operator()(std::pair<int32_t, int32_t> p) const {
        return {static_cast<int32_t>((int64_t(p.first) - sx) * z / 4),
                static_cast<int32_t>((int64_t(p.second) - sy) * z / 4)};
    }
};

void run_gesture(Stage& st, const PointerStep& s) {
    if (s.kind == PointerStep::kKey || s.kind == PointerStep::kKeyDown ||
        s.kind == PointerStep::kKeyUp) {
        if (s.kind != PointerStep::kKeyUp) script_key(st, s.key, true);
        if (s.kind != PointerStep::kKeyDown) script_key(st, s.key, false);
        return;
    }
    const ToClient to_client(st);
    auto [x, y] = to_client(s.points.front());
    PointerEvent e{x, y, PointerButton::kLeft, true, s.shift, false};
    switch (s.kind) {
    case PointerStep::kClick:
        pointer_press(st, e);
        pointer_release(st);
        break;
    case PointerStep::kDrag:
        pointer_press(st, e);
        for (size_t i = 1; i < s.points.size(); ++i) {
            auto [mx, my] = to_client(s.points[i]);
            pointer_move(st, PointerEvent{mx, my, PointerButton::kLeft, true, s.shift, false});
        }
        pointer_release(st);
        break;
    case PointerStep::kRight:
        pointer_press(st, PointerEvent{x, y, PointerButton::kRight, false, s.shift, false});
        pointer_release(st, PointerEvent{x, y, PointerButton::kRight, false, s.shift, false});
        break;
    case PointerStep::kMove:
        pointer_move(st, PointerEvent{x, y, PointerButton::kLeft, false, s.shift, false});
        break;
    case PointerStep::kClock:
    case PointerStep::kKey:
    case PointerStep::kKeyDown:
    case PointerStep::kKeyUp:
        break;
    }
}

} // namespace

bool play_pointer_parse(std::vector<std::string>& rest, PointerScript& script) {
    bool any = false;
    for (const std::string& k : rest) any = any || is_gesture(k);
    if (!any) return true;
    std::vector<std::string> kept;
    bool shift = false;
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& k = rest[i];
        if (k == "--shift") {
            shift = true;
            continue;
        }
        if (!is_gesture(k) && k != "--ms") {
            kept.push_back(k);
            // The value of another option stays with it.
            if (k != "--trace" && k != "--trace-alarms" && i + 1 < rest.size())
                kept.push_back(rest[++i]);
            continue;
        }
        if (i + 1 >= rest.size()) return false;
        const std::string& value = rest[++i];
        PointerStep step;
        if (k == "--ms") {
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end || n < 0 || n > 0x7FFFFFFF) return false;
            step.ms = static_cast<uint32_t>(n);
        } else if (is_key(k)) {
            step.kind = k == "--key"        ? PointerStep::kKey
                        : k == "--key-down" ? PointerStep::kKeyDown
                                            : PointerStep::kKeyUp;
            step.key = fkiss_key_id(value);
            if (!step.key) return false;
        } else {
            step.kind = k == "--click"  ? PointerStep::kClick
                        : k == "--drag" ? PointerStep::kDrag
                        : k == "--move" ? PointerStep::kMove
                                        : PointerStep::kRight;
            if (!parse_points(value, step.kind == PointerStep::kDrag, step.points)) return false;
            step.shift = shift;
            shift = false;
        }
        script.steps.push_back(step);
    }
    if (shift) return false;
    rest = kept;
    return true;
}

void play_pointer_run(Stage& st, HeadlessHost& host, const PointerScript& script,
                      uint32_t start_ms) {
    if (script.empty()) return;
    st.window_view = true;
    host.popup_answer = print_popup;
    // The headless window shows the viewport, as the viewer's frame would after opening.
    st.scroll.frame_width = st.scroll.frame_height = 0;
    fit_frame(st, st.viewport.right - st.viewport.left, st.viewport.bottom - st.viewport.top,
              false);
    uint32_t elapsed = 0;
    for (const PointerStep& s : script.steps) {
        if (s.kind == PointerStep::kClock) {
            elapsed += s.ms;
            virtual_run_through(st, host, start_ms + elapsed);
        } else {
            run_gesture(st, s);
        }
    }
    std::fflush(stdout);
}

} // namespace tolven::cli
