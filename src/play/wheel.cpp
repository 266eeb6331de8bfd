// The vertical and horizontal mouse wheels of the view.
#include <algorithm>
#include <cstdlib>

#include "play/scroll.h"
#include "play/stage.h"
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

void zoom_changed(Stage& st) {
    if (st.host->zoom_changed()) return;
    fit_frame(st, st.viewport.right - st.viewport.left, st.viewport.bottom - st.viewport.top, true);
}

void wheel_scroll(Stage& st, bool vertical, int32_t q, int32_t setting) {
    if (setting == -1) {
        scroll_request(st, vertical, q > 0 ? kScrollPageDown : kScrollPageUp);
        return;
    }
    const ScrollBar& b = vertical ? st.scroll.v : st.scroll.h;
    int64_t to = int64_t(b.pos) + int64_t(16) * st.view.zoom_factor * q;
    to = std::clamp<int64_t>(to, INT32_MIN, INT32_MAX);
    scroll_request(st, vertical, kScrollThumbTrack, static_cast<int32_t>(to));
}

// Adds a wheel delta to a rest without overflowing.
void add_clamped(int32_t& rest, int64_t d) {
    rest = static_cast<int32_t>(std::clamp<int64_t>(int64_t(rest) + d, INT32_MIN, INT32_MAX));
}

} // namespace

bool wheel_vertical(Stage& st, int32_t delta, bool shift, bool control) {
    if (shift) return false;
    ScrollState& s = st.scroll;
    add_clamped(s.wheel_rest_v, -int64_t(delta));
    int32_t q = wheel_steps(s.wheel_rest_v, s.wheel_lines);
    if (q == 0) return true;
    if (control) {
        if (q > 0 ? zoom_out(st) : zoom_in(st)) zoom_changed(st);
        return true;
    }
    wheel_scroll(st, true, q, s.wheel_lines);
    return true;
}

bool wheel_horizontal(Stage& st, int32_t delta, bool shift, bool control) {
    if (shift || control) return false;
    ScrollState& s = st.scroll;
    add_clamped(s.wheel_rest_h, delta);
    int32_t q = wheel_steps(s.wheel_rest_h, s.wheel_chars);
    if (q == 0) return true;
    wheel_scroll(st, false, q, s.wheel_chars);
    return true;
}

} // namespace tolven
