// The viewport: the part of the playfield that may be viewed, changed by the "windowsize" and
// "viewport" actions, and the window-less view those actions act on when no window is there.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace tolven {

struct ScriptScene;

// Sets the viewport to the whole playfield and resets the window-less view (opening a doll).
// Cannot fail.
void viewport_reset(ScriptScene& st);

// Fits the view to width x height image pixels through the layer above (ScriptScene::fit_view).
// Cannot fail.
void view_fit(ScriptScene& st, int32_t width, int32_t height);

// Scrolls the view by (dx, dy) image pixels, limited so that the visible area stays inside
// the playfield, without repainting (through ScriptScene::scroll_view_by). Cannot fail.
void view_scroll_limited(ScriptScene& st, int32_t dx, int32_t dy);

// The view's scroll position in image pixels. Cannot fail.
void view_scroll_position(const ScriptScene& st, int32_t* x, int32_t* y);

} // namespace tolven
