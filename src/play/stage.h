// The stage: one open doll with everything that lives with it.
//
// A stage is a script scene (the doll, its picture, view and scripts) with the interactive
// layer on top: the drag in progress, the pointer settings and the scroll bars. The viewer's
// frame owns one stage; tolven-cli makes one per doll. Stages share nothing, so two stages in
// one process never see each other and two threads may each run their own.
#pragma once

#include <cstdint>

#include "fkiss/script_scene.h"
#include "play/pointer.h"
#include "play/scroll.h"

namespace tolven {

struct Stage : ScriptScene {
    explicit Stage(Host& h) : ScriptScene(h) {}

    DragState drag;
    PointerSettings pointer;
    ScrollState scroll;
    // The view belongs to a window with scroll bars (the viewer, tolven-cli's pointer play):
    // "windowsize" and "viewport" go through the scroll bars instead of the window-less view.
    bool window_view = false;

    void view_reset() override;
    void end_drag() override;
    void fit_view(int32_t width, int32_t height) override;
    void scroll_view_by(int32_t dx, int32_t dy) override;
    void view_position(int32_t* x, int32_t* y) const override;
};

// Opens the doll just read on the stage: forgets any caught or dragged object, then runs the
// start-up of the scripts (doll_start). Cannot fail.
void stage_start(Stage& st, bool fresh);

} // namespace tolven
