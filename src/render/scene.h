// A scene: one doll and the picture made of it, as the compositor needs them.
//
// The scene owns the doll, the set on show, the view's zoom and scroll, the offscreen image,
// its colour table and background, the display mode, gamma and the blit family in use, and
// talks to one host. It is the lowest part of a stage (the script runtime and the pointer
// build on it); nothing of it is shared with another scene, so scenes on different threads
// never meet.
#pragma once

#include <cstdint>

#include "model/doll.h"
#include "platform/host.h"
#include "render/blit.h"
#include "render/display_mode.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/scale.h"
#include "render/view_state.h"

namespace tolven {

struct Scene {
    explicit Scene(Host& h) : host(&h) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Host* host; // never none

    Doll doll;
    int32_t current_set = 0; // the set on show, 0-9 (changed only by set switching)

    ViewState view;
    Offscreen offscreen;
    DisplayColors display_colors;     // the 8-bit image's colour table after gamma
    uint8_t background_color[3] = {}; // blue, green, red of the 24-bit image's background
    DisplayMode display_mode = kMode256;
    bool gamma_on = false;
    uint8_t gamma_table[256] = {}; // identity, or the gamma curve while gamma_on
    bool gamma_built = false;
    bool render_gate = true;              // while false (a doll is opening) nothing is composited
    bool fast_drawing = false;            // the vector blit family is in use
    BlitTable blits = blit_family(false); // the family the compositor calls
    ScaleFn scaler_24 = scale_nearest_24; // 24-bit self-stretch (with gamma or not)
    // Window areas the scene has asked the host to repaint so far; a caller that compares
    // two readings knows whether anything on screen changed in between.
    uint64_t invalidations = 0;
};

// Asks the host to repaint window rectangle r and counts it. Cannot fail.
inline void scene_invalidate(Scene& s, const Rect& r) {
    ++s.invalidations;
    s.host->invalidate(r);
}

} // namespace tolven
