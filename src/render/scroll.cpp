/*
 * Keeps the two scroll bars and the view's offsets in step. Bar ranges, pages and positions are
 * held in scroll units: window pixels from 100 % up, image pixels below. Layout and scrolling
 * change the bars first, then call notify_bars, then apply_positions, which derives the view's
 * window and image offsets and tells the host when the window offset moved. fit_frame works out a
 * frame size and lays the bars out again when size, range or zoom no longer match.
 */
#include "render/scroll.h"

#include <algorithm>

#include "fkiss/viewport.h"
#include "model/doll.h"
#include "model/trace.h"
#include "render/view_hooks.h"
#include "render/view_state.h"

namespace tolven {

ScrollState scroll_state;

namespace {

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Division rounding towards minus infinity (scroll positions left of 0 after "viewport").
int64_t floor_div(int64_t a, int64_t b) {
    // C++ division truncates towards zero: -5 / 4 gives -1 with a remainder, so one is taken off
    // to reach -2.
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A zoom of 0 counts as 100 %, which keeps the divisions by zoom valid.
uint32_t zoom() {
    return view.zoom ? view.zoom : 4;
}

int32_t factor() {
    return view.zoom_factor > 0 ? view.zoom_factor : 1;
}

// Scroll units of one axis to window pixels and image pixels.
int32_t units_to_window(int32_t pos) {
    // At 50 %, position 10 is window offset 5.
    if (zoom() >= 4) return pos;
    return clamp32(floor_div(int64_t(pos) * zoom(), 4));
}
int32_t units_to_image(int32_t pos) {
    return clamp32(floor_div(pos, factor()));
}
// Window pixels to scroll units (below 100 %: to image pixels).
int32_t window_to_units(int64_t w) {
    // Rounding down means this is no exact inverse of units_to_window: at 75 %, 5 window pixels
    // become 6 units, which convert back to 4.
    if (zoom() >= 4) return clamp32(w);
    return clamp32(floor_div(w * 4, zoom()));
}

int32_t limit_pos(const ScrollBar& b, int64_t pos) {
    // std::clamp needs its lower bound not above the upper one; scroll_bar_last ensures that by
    // never returning less than min.
    return static_cast<int32_t>(std::clamp<int64_t>(pos, b.min, scroll_bar_last(b)));
}

// The content size of the viewport at the current zoom, with the bars above and below.
void content_size(int64_t* w, int64_t* h) {
    *w = (int64_t(viewport.right) - viewport.left) * zoom() / 4;
    *h = (int64_t(viewport.bottom) - viewport.top) * zoom() / 4 + scroll_state.toolbar_height +
         scroll_state.status_height;
}

void notify_bars() {
    if (view_hooks.bars_changed) view_hooks.bars_changed();
}

// Derives the view's offsets from the bar positions; when the window offset changed, the
// view's content moves (repainted at once with `repaint`). Returns whether it changed.
bool apply_positions(bool repaint) {
    int32_t old_x = view.scroll_x, old_y = view.scroll_y;
    view.scroll_x = units_to_window(scroll_state.h.pos);
    view.scroll_y = units_to_window(scroll_state.v.pos);
    view.scroll_image_x = units_to_image(scroll_state.h.pos);
    view.scroll_image_y = units_to_image(scroll_state.v.pos);
    // Below 100 % a step can change only the image offset: at 50 %, positions 2 and 3 both give
    // window offset 1. The image offset is stored, but nothing is repainted.
    if (view.scroll_x == old_x && view.scroll_y == old_y) return false;
    const Host& hst = host();
    if (hst.scroll_view) hst.scroll_view(hst.user, view.scroll_x, view.scroll_y);
    if (hst.invalidate) hst.invalidate(hst.user, Rect{0, 0, view.client_width, view.client_height});
    if (repaint && hst.paint_now) hst.paint_now(hst.user);
    return true;
}

} // namespace

bool scroll_bar_shown(const ScrollBar& b) {
    // max is inclusive, so a range of 0 to 99 holds 100 units: a page of 100 hides the bar, a page
    // of 99 shows it.
    return int64_t(b.page) <= int64_t(b.max) - b.min;
}

int32_t scroll_bar_last(const ScrollBar& b) {
    // With max 99 and page 30 the last position is 70, which shows units 70 to 99. A page larger
    // than the range yields min.
    int64_t last = int64_t(b.max) - b.page + 1;
    return static_cast<int32_t>(std::max<int64_t>(b.min, std::min<int64_t>(last, INT32_MAX)));
}

void scroll_reset() {
    // Only the bar, wheel and toolbar measures and full_view survive; ranges, positions, frame
    // size and layout_zoom return to their defaults. The view's offsets are not touched here.
    ScrollState fresh;
    fresh.vbar_width = scroll_state.vbar_width;
    fresh.hbar_height = scroll_state.hbar_height;
    fresh.wheel_lines = scroll_state.wheel_lines;
    fresh.wheel_chars = scroll_state.wheel_chars;
    fresh.toolbar_height = scroll_state.toolbar_height;
    fresh.status_height = scroll_state.status_height;
    fresh.full_view = scroll_state.full_view;
    scroll_state = fresh;
}

void layout_scrollbars(int32_t cw, int32_t ch, bool resize_view) {
    ScrollState& s = scroll_state;
    cw = std::max(cw, 0);
    ch = std::max(ch, 0);
    s.frame_width = cw;
    s.frame_height = ch;
    int64_t width = 0, height = 0;
    content_size(&width, &height);
    int64_t pw = cw, ph = ch;
    // One bar can force the other, as it takes room itself. Content 100 wide and too tall fits
    // beside a 17-pixel vertical bar in a 120-pixel frame, but in 110 pixels both bars are needed.
    if (width <= cw && height <= ch) {
    } else if (width + s.vbar_width <= cw) {
        pw = cw - s.vbar_width;
    } else if (height + s.hbar_height <= ch) {
        ph = ch - s.hbar_height;
    } else {
        pw = cw - s.vbar_width;
        ph = ch - s.hbar_height;
    }
    pw = std::max<int64_t>(pw, 0);
    // content_size counted the toolbar and status bar into the height, so they come off again
    // here.
    int64_t view_h = std::max<int64_t>(ph - s.toolbar_height - s.status_height, 0);
    const int64_t zf = factor();

    // Positions asked for by a zoom change: the window offset that keeps the middle of the
    // view in place, in the new zoom's scroll units.
    const bool set = view.set_positions;
    const int32_t want_x = window_to_units(int64_t(view.scroll_x) + view.pending_dx);
    const int32_t want_y = window_to_units(int64_t(view.scroll_y) + view.pending_dy);
    // The request is used up by this layout; left set, the next one would apply it again instead
    // of keeping the bar's position.
    view.set_positions = false;
    view.pending_dx = view.pending_dy = 0;

    // At 200 % the factor is 2, so a viewport from 0 to 100 gives the range 0 to 199. Range and
    // page must be set before the position, because limit_pos reads them.
    s.h.min = clamp32(viewport.left * zf);
    s.h.max = clamp32(viewport.right * zf - 1);
    s.h.page = window_to_units(pw);
    s.h.pos = limit_pos(s.h, set ? want_x : s.h.pos);
    s.v.min = clamp32(viewport.top * zf);
    s.v.max = clamp32(viewport.bottom * zf - 1);
    s.v.page = window_to_units(view_h);
    s.v.pos = limit_pos(s.v, set ? want_y : s.v.pos);

    // Set before apply_positions, which invalidates an area of this size.
    view.client_width = static_cast<int32_t>(pw);
    view.client_height = static_cast<int32_t>(view_h);
    if ((resize_view || s.full_view) && view_hooks.place_view)
        view_hooks.place_view(
            Rect{0, s.toolbar_height, cw, static_cast<int32_t>(ch - s.status_height)});
    notify_bars();
    apply_positions(true);
    s.force_layout = false;
}

void limit_frame_size(int32_t edge, Rect& r) {
    const ScrollState& s = scroll_state;
    if (s.full_view) return;
    int64_t width = 0, height = 0;
    content_size(&width, &height);
    int64_t rw = int64_t(r.right) - r.left, rh = int64_t(r.bottom) - r.top;
    int64_t ex = 0, ey = 0;
    // The excess is the room beyond the content, plus a bar's thickness where the other direction
    // still has to scroll. Frames smaller than that are left as they are.
    if (width <= rw && height <= rh) {
        ex = rw - width;
        ey = rh - height;
    } else if (rw > width + s.vbar_width) {
        ex = rw - width - s.vbar_width;
    } else if (rh > height + s.hbar_height) {
        ey = rh - height - s.hbar_height;
    }
    // The cut moves the dragged edge and keeps the opposite one. With 50 pixels of excess, a frame
    // from 50 to 200 becomes 100 to 200 when dragged at the left, otherwise 50 to 150.
    if (edge == kEdgeLeft || edge == kEdgeTopLeft || edge == kEdgeBottomLeft)
        r.left = clamp32(r.left + ex);
    else
        r.right = clamp32(r.right - ex);
    if (edge == kEdgeTop || edge == kEdgeTopLeft || edge == kEdgeTopRight)
        r.top = clamp32(r.top + ey);
    else
        r.bottom = clamp32(r.bottom - ey);
}

void fit_frame(int32_t w, int32_t h, bool repaint) {
    ScrollState& s = scroll_state;
    // w and h are image pixels; the toolbar and status heights are added after zooming because
    // they do not scale.
    const int64_t z = zoom();
    Rect want{0, 0, clamp32(int64_t(w) * z / 4),
              clamp32(int64_t(h) * z / 4 + s.toolbar_height + s.status_height)};
    limit_frame_size(kEdgeTopLeft, want);
    // The rectangle was cut at its top-left: the size is what counts.
    int32_t cw = std::max(want.right - want.left, 0);
    int32_t ch = std::max(want.bottom - want.top, 0);
    if (!s.full_view) {
        const Host& hst = host();
        if (hst.resize_view)
            hst.resize_view(hst.user, cw, std::max(ch - s.toolbar_height - s.status_height, 0));
        // Resizing the frame sends its size message at once: the bars follow the new size.
        if (cw != s.frame_width || ch != s.frame_height) layout_scrollbars(cw, ch, true);
    }
    const int64_t zf = factor();
    bool differ =
        s.h.min != clamp32(viewport.left * zf) || s.h.max != clamp32(viewport.right * zf - 1) ||
        s.v.min != clamp32(viewport.top * zf) || s.v.max != clamp32(viewport.bottom * zf - 1);
    // The zoom is compared separately because ranges alone can miss a change: from 75 % to 50 %
    // the factor stays 1 and the ranges are equal, yet the page differs.
    if (differ || s.layout_zoom != view.zoom || s.force_layout) {
        trace_printf("強制的にスクロールバー情報を再設定します。\n");
        s.layout_zoom = view.zoom;
        layout_scrollbars(s.frame_width, s.frame_height, s.force_layout);
    }
    if (repaint) {
        const Host& hst = host();
        if (hst.paint_now) hst.paint_now(hst.user);
    }
}

void scroll_by(int32_t dx, int32_t dy, bool repaint, bool set_positions) {
    if (dx == 0 && dy == 0) return;
    ScrollState& s = scroll_state;
    if (set_positions) {
        s.h.pos = limit_pos(s.h, int64_t(s.h.pos) + dx);
        s.v.pos = limit_pos(s.v, int64_t(s.v.pos) + dy);
    } else {
        // Range and position shift together, so no limit is applied: 0 to 99 at 10, moved by 5,
        // becomes 5 to 104 at 15. The next layout takes the range from the viewport again.
        for (auto [bar, d] : {std::pair{&s.h, dx}, std::pair{&s.v, dy}}) {
            bar->min = clamp32(int64_t(bar->min) + d);
            bar->max = clamp32(int64_t(bar->max) + d);
            bar->pos = clamp32(int64_t(bar->pos) + d);
        }
    }
    notify_bars();
    apply_positions(repaint);
}

void scroll_by_limited(int32_t dx, int32_t dy, bool repaint, bool set_positions) {
    const int64_t z = zoom(), zf = factor();
    // Image pixels at least partly in view: 101 window pixels show 51 at 200 % and 202 at 50 %.
    auto visible = [&](int64_t size) { return z >= 4 ? (size + zf - 1) / zf : size * 4 / z; };
    auto limit = [](int64_t pos, int64_t d, int64_t size, int64_t map) {
        // dx and dy are image pixels, held to the doll's map rather than the bar range: position
        // 40, step 30, size 50 and map 100 leave a step of 10.
        if (pos + d < 0) return -pos;
        if (pos + d + size > map) return map - pos - size;
        return d;
    };
    int64_t ldx = limit(view.scroll_image_x, dx, visible(view.client_width), doll.map_width);
    int64_t ldy = limit(view.scroll_image_y, dy, visible(view.client_height), doll.map_height);
    scroll_by(clamp32(ldx * zf), clamp32(ldy * zf), repaint, set_positions);
}

void scroll_request(bool vertical, int32_t request, int32_t thumb) {
    ScrollBar& b = vertical ? scroll_state.v : scroll_state.h;
    const int64_t zf = factor();
    const int64_t client = vertical ? view.client_height : view.client_width;
    int64_t pos = b.pos;
    switch (request) {
    case kScrollLineUp:
        // Scaling by the factor makes a line step 16 image pixels at each zoom.
        pos -= 16 * zf;
        break;
    case kScrollLineDown:
        pos += 16 * zf;
        break;
    case kScrollPageUp:
        pos -= client;
        break;
    case kScrollPageDown:
        pos += client;
        break;
    case kScrollThumbTrack:
        pos = thumb;
        break;
    default:
        // Other requests leave the bar alone and notify nobody.
        return;
    }
    b.pos = limit_pos(b, pos);
    notify_bars();
    apply_positions(true);
}

} // namespace tolven
