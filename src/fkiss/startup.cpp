#include "fkiss/startup.h"

#include "fkiss/alarms.h"
#include "fkiss/dispatch.h"
#include "fkiss/hooks.h"
#include "fkiss/keywords.h"
#include "fkiss/runtime.h"
#include "fkiss/set_switch.h"
#include "fkiss/viewport.h"
#include "platform/host.h"
#include "render/compositor.h"
#include "render/display_mode.h"
#include "render/offscreen.h"

namespace tolven {

void doll_start(Doll& d, bool fresh) {
    viewport_reset(d);
    display_mode_choose(d);

    if (fresh) switch_set(kCmdSet0 + first_used_set(d));
    if (fkiss_hooks.pointer_reset) fkiss_hooks.pointer_reset();

    if (fresh) {
        // Nothing may be drawn before the first full composite below.
        render_gate = false;
        raise_event(kEvInitialize);
        raise_event(kEvVersion, EventArg::of_number(3));
    }
    render_gate = true;

    // Without an image (a playfield too large) nothing is composited; the events still run.
    if (fkiss_hooks.surface_create)
        fkiss_hooks.surface_create(d);
    else
        offscreen_create();
    view_fit(d.map_width, d.map_height);
    render_all_now();

    if (fresh) {
        raise_event(kEvBegin);
        fkiss_runtime.set_event_redraw = 1;
        raise_event(kEvSet, EventArg::of_number(current_set));
        fkiss_runtime.set_event_redraw = 0;
    }
}

void doll_stop(Doll& d) {
    fkiss_runtime.sound_sync_mode = true;
    raise_event(kEvEnd);
    fkiss_runtime.sound_sync_mode = false;
    free_alarms(); // no alarm outlives its doll, not even one the "end" handlers started
    const Host& h = host();
    if (h.play_media) h.play_media(h.user, "", false);
    if (h.play_wave) h.play_wave(h.user, "", false);
}

} // namespace tolven
