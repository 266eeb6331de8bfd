// The view's zoom and scroll state, shared by painting, the compositor's invalidation,
// pointer interaction and scrolling.
#pragma once

#include <cstdint>

namespace tolven {

struct ViewState {
    // Display scale in quarters: 2, 3, 4, 8, 16, 32 or 64 (50 % to 1600 %).
    uint32_t zoom = 4;
    // (zoom + 3) / 4: whole window pixels covered by one image pixel, rounded up.
    int32_t zoom_factor = 1;
    // Scroll offset in window pixels and in image pixels (kept by scrolling).
    int32_t scroll_x = 0, scroll_y = 0;
    int32_t scroll_image_x = 0, scroll_image_y = 0;
    // The view's client area in window pixels (kept by the shell).
    int32_t client_width = 0, client_height = 0;
    // Written by the zoom commands so that the next scroll-bar layout keeps the middle of
    // the view in place: a correction per axis and the flag asking for it to be applied.
    int32_t pending_dx = 0, pending_dy = 0;
    bool set_positions = false;
};

struct Scene;

// Invalidates (without erase) the window area that shows the whole playfield at the current
// zoom and scroll. Cannot fail.
void view_invalidate_image(Scene& s);

} // namespace tolven
