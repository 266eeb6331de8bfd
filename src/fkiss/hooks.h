// What the FKiSS runtime asks of the layers that are not part of it: alarms, collisions, the
// pointer, the view and the display palette.
//
// Every hook is optional. Without one the runtime does what a doll without a window needs:
// alarms and collisions are not run, the view is fitted and scrolled through the host at
// the view's zoom, and the compositor's own image and palette are used.
#pragma once

#include <cstdint>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

struct FkissHooks {
    // Sets alarm `number` to fall due `delay_ms` after the event clock; a delay of 0 cancels
    // (alarms_install fills it).
    void (*set_alarm)(int32_t number, uint32_t delay_ms) = nullptr;
    // Before a checked move, and after "catch": the collision snapshot of the object
    // (collisions_install fills it).
    void (*collision_snapshot)(DollObject* obj) = nullptr;
    // After a checked move, and after "drop": evaluates the object's collisions; may run
    // extended handlers.
    void (*collision_check)(DollObject* obj) = nullptr;
    // Ends a drag in progress and releases the pointer capture ("quit").
    void (*cancel_capture)() = nullptr;
    // Forgets any caught or dragged object (opening a doll).
    void (*pointer_reset)() = nullptr;
    // Fits the main window to `width` x `height` image pixels at the current zoom.
    void (*fit_frame)(int32_t width, int32_t height) = nullptr;
    // Scrolls the view by image pixels, limited to the playfield, without repainting.
    void (*scroll_by_limited)(int32_t dx, int32_t dy) = nullptr;
    // The view's scroll position in image pixels.
    void (*scroll_position)(int32_t* x, int32_t* y) = nullptr;
    // Applies a palette group to the display palette and the window background (default:
    // palette_apply_current).
    void (*apply_palette)(int32_t group) = nullptr;
    // With an 8-bit view: realises the changed palette (repaints when anything changed);
    // false when nothing could be shown, so the caller re-composites instead (default: the
    // whole view is invalidated and painted).
    bool (*realize_palette)() = nullptr;
    // Creates the display surface for the doll's size and depth (default: offscreen_create).
    void (*surface_create)(Doll& d) = nullptr;
    // The set and group on show changed: menu checks and the toolbar button.
    void (*set_shown)(int32_t set, int32_t group) = nullptr;
    // Repaints the toolbar at once (the set benchmark).
    void (*toolbar_repaint)() = nullptr;
};

extern FkissHooks fkiss_hooks;

} // namespace tolven
