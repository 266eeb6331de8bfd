#include "cli/play_pointer.h"

#include <cstdio>
#include <cstdlib>

#include "fkiss/viewport.h"
#include "fkiss/virtual_loop.h"
#include "render/pointer.h"
#include "render/scroll.h"
#include "render/view_hooks.h"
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

bool is_gesture(const std::string& k) {
    return k == "--click" || k == "--drag" || k == "--right" || k == "--shift";
}

void print_popup_line(const PopupItem& item) {
    if (item.separator)
        std::puts("----");
    else
        std::printf("%s\n", item.text.c_str());
}

PopupOutcome print_popup(const PopupMenu& menu, int32_t, int32_t) {
    for (const PopupItem& item : menu.items) print_popup_line(item);
    return PopupOutcome{};
}

// Playfield pixels to client pixels with the view's zoom and scroll when the gesture began.
struct ToClient {
    int32_t sx = view.scroll_image_x, sy = view.scroll_image_y;
    uint32_t z = view.zoom ? view.zoom : 4;
    std::pair<int32_t, int32_t> operator()(std::pair<int32_t, int32_t> p) const {
        return {static_cast<int32_t>((int64_t(p.first) - sx) * z / 4),
                static_cast<int32_t>((int64_t(p.second) - sy) * z / 4)};
    }
};

void run_gesture(const PointerStep& s) {
    const ToClient to_client;
    const uint32_t keys = s.shift ? uint32_t{kKeyShift} : 0u;
    auto [x, y] = to_client(s.points.front());
    switch (s.kind) {
    case PointerStep::kClick:
        View_OnLButtonDown(x, y, kKeyLButton | keys);
        View_OnLButtonUp();
        break;
    case PointerStep::kDrag:
        View_OnLButtonDown(x, y, kKeyLButton | keys);
        for (size_t i = 1; i < s.points.size(); ++i) {
            auto [mx, my] = to_client(s.points[i]);
            View_OnMouseMove(mx, my, kKeyLButton | keys);
        }
        View_OnLButtonUp();
        break;
    case PointerStep::kRight:
        View_OnRButtonDown(x, y);
        View_OnRButtonUp(x, y, keys);
        break;
    case PointerStep::kClock:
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
        } else {
            step.kind = k == "--click"  ? PointerStep::kClick
                        : k == "--drag" ? PointerStep::kDrag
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

void play_pointer_run(const PointerScript& script, uint32_t start_ms) {
    if (script.empty()) return;
    pointer_install_fkiss_hooks();
    view_hooks.popup = print_popup;
    // The headless window shows the viewport, as the viewer's frame would after opening.
    scroll_state.frame_width = scroll_state.frame_height = 0;
    fit_frame(viewport.right - viewport.left, viewport.bottom - viewport.top, false);
    uint32_t elapsed = 0;
    for (const PointerStep& s : script.steps) {
        if (s.kind == PointerStep::kClock) {
            elapsed += s.ms;
            virtual_run_through(start_ms + elapsed);
        } else {
            run_gesture(s);
        }
    }
    std::fflush(stdout);
}

} // namespace tolven::cli
