// The vertical and horizontal mouse wheels of the view.
#include <algorithm>
#include <cstdlib>

#include "fkiss/viewport.h"
#include "render/pointer.h"
#include "render/scroll.h"
#include "render/view_hooks.h"
#include "render/view_state.h"
#include "render/zoom.h"

namespace tolven {

namespace {

// Notches of `rest` (already moved by the delta) worth acting on; 0 when below the threshold
// or when the setting asks for no scrolling. The remainder stays in `rest`.
int32_t wheel_steps(int32_t& rest, int32_t setting) {
    if (setting == 0) return 0;
    // A setting of -1 (a page per notch) counts as one line; 120 and above move on any delta.
    int32_t lines = setting == -1 ? 1 : setting;
    int32_t t = lines > 0 && lines < 120 ? 120 / lines : 1;
    if (std::abs(rest) < t) return 0;
    int32_t q = rest / t;
    rest %= t;
    return q;
}

void zoom_changed() {
    if (view_hooks.zoom_changed) {
        view_hooks.zoom_changed();
        return;
    }
    fit_frame(viewport.right - viewport.left, viewport.bottom - viewport.top, true);
}

void wheel_scroll(bool vertical, int32_t q, int32_t setting) {
    if (setting == -1) {
        scroll_request(vertical, q > 0 ? kScrollPageDown : kScrollPageUp);
        return;
    }
    const ScrollBar& b = vertical ? scroll_state.v : scroll_state.h;
    int64_t to = int64_t(b.pos) + int64_t(16) * view.zoom_factor * q;
    to = std::clamp<int64_t>(to, INT32_MIN, INT32_MAX);
    scroll_request(vertical, kScrollThumbTrack, static_cast<int32_t>(to));
}

// Adds a wheel delta to a rest without overflowing.
void add_clamped(int32_t& rest, int64_t d) {
    rest = static_cast<int32_t>(std::clamp<int64_t>(int64_t(rest) + d, INT32_MIN, INT32_MAX));
}

} // namespace

bool wheel_vertical(int32_t delta, uint32_t keys) {
    if (keys & kKeyShift) return false;
    ScrollState& s = scroll_state;
    add_clamped(s.wheel_rest_v, -int64_t(delta));
    int32_t q = wheel_steps(s.wheel_rest_v, s.wheel_lines);
    if (q == 0) return true;
    if (keys & kKeyControl) {
        if (q > 0 ? zoom_out() : zoom_in()) zoom_changed();
        return true;
    }
    wheel_scroll(true, q, s.wheel_lines);
    return true;
}

bool wheel_horizontal(int32_t delta, uint32_t keys) {
    if (keys & (kKeyShift | kKeyControl)) return false;
    ScrollState& s = scroll_state;
    add_clamped(s.wheel_rest_h, delta);
    int32_t q = wheel_steps(s.wheel_rest_h, s.wheel_chars);
    if (q == 0) return true;
    wheel_scroll(false, q, s.wheel_chars);
    return true;
}

} // namespace tolven
