#include "fkiss/set_switch.h"

#include "fkiss/dispatch.h"
#include "fkiss/drag_history.h"
#include "fkiss/hooks.h"
#include "fkiss/keywords.h"
#include "fkiss/runtime.h"
#include "model/messages.h"
#include "platform/host.h"
#include "render/compositor.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/view_state.h"

namespace tolven {

namespace {

bool set_in_range(int32_t s) {
    return s >= 0 && s < kSets;
}

// The palette group stored for the set on show, as written in the configuration.
int32_t shown_group() {
    return set_in_range(current_set) ? doll.set_group[current_set] : 0;
}

void notify_shown() {
    if (fkiss_hooks.set_shown) fkiss_hooks.set_shown(current_set, shown_group());
}

// The set's group into the display palette and the window background.
void apply_palette(int32_t group) {
    if (fkiss_hooks.apply_palette)
        fkiss_hooks.apply_palette(group);
    else
        palette_apply_current();
}

// With an 8-bit view the changed colour table is shown by repainting the whole view.
bool realize_palette() {
    if (fkiss_hooks.realize_palette) return fkiss_hooks.realize_palette();
    if (!offscreen.first_row) return false;
    view_invalidate_image();
    const Host& h = host();
    if (h.paint_now) h.paint_now(h.user);
    return true;
}

uint32_t ticks() {
    const Host& h = host();
    return h.clock_ms ? h.clock_ms(h.user) : 0;
}

} // namespace

int32_t first_used_set(const Doll& d) {
    for (int32_t s = 0; s < kSets; ++s)
        if (d.set_used[s]) return s;
    return 0;
}

void switch_set(int32_t command) {
    int32_t s = command - kCmdSet0;
    if (!set_in_range(s)) return;
    move_history_store(current_set);
    current_set = s;
    notify_shown();
    move_history_restore(current_set);
}

void change_set(int32_t command) {
    int32_t s = command - kCmdSet0;
    if (!set_in_range(s) || s == current_set) return;
    int32_t old_group = shown_group();
    switch_set(command);
    raise_event(kEvSet, EventArg::of_number(s));
    if (old_group != doll.set_group[s]) raise_event(kEvCol, EventArg::of_number(doll.set_group[s]));
    // Handlers may have changed the set again; what is shown is the set now on show.
    apply_palette(shown_group());
    render_all_now();
}

void change_palette_group(int32_t command) {
    int32_t g = command - kCmdGroup0;
    if (g < 0 || g >= kGroups || !set_in_range(current_set)) return;
    if (doll.set_group[current_set] == g) return;
    doll.set_group[current_set] = g;
    notify_shown();
    raise_event(kEvCol, EventArg::of_number(g));
    apply_palette(shown_group());
    // A 24-bit view is composited again; an 8-bit view only needs its colour table changed.
    if (doll.rgb_view || !realize_palette()) render_all_now();
}

void next_set() {
    for (int32_t s = current_set + 1; s < kSets; ++s)
        if (doll.set_used[s]) return change_set(kCmdSet0 + s);
}

void previous_set() {
    for (int32_t s = current_set - 1; s >= 0; --s)
        if (doll.set_used[s]) return change_set(kCmdSet0 + s);
}

void next_palette_group() {
    int32_t g = shown_group() + 1;
    if (g < doll.max_groups) change_palette_group(kCmdGroup0 + g);
}

void previous_palette_group() {
    int32_t g = shown_group() - 1;
    if (g >= 0) change_palette_group(kCmdGroup0 + g);
}

void adjust_objects_from(int32_t command) {
    int32_t k = command - kCmdAdjustFrom0;
    if (!set_in_range(k) || k == current_set || !set_in_range(current_set)) return;
    for (Cel* c = doll.cels; c; c = c->next) {
        if (!c->obj || !c->sets[current_set] || !c->sets[k]) continue;
        c->obj->x[current_set] = c->obj->x[k];
        c->obj->y[current_set] = c->obj->y[k];
    }
    render_all();
}

void adjust_objects_all() {
    for (Cel* c = doll.cels; c; c = c->next) {
        if (!c->obj) continue;
        int32_t first = -1;
        for (int32_t s = 0; s < kSets; ++s) {
            if (!c->sets[s]) continue;
            if (first < 0) {
                first = s;
                continue;
            }
            c->obj->x[s] = c->obj->x[first];
            c->obj->y[s] = c->obj->y[first];
        }
    }
    if (current_set != 0) render_all();
}

int32_t set_benchmark() {
    uint32_t t0 = ticks();
    uint32_t n = 0;
    for (int32_t s = 0; s < kSets; ++s) {
        if (!doll.set_used[s]) continue;
        ++n;
        change_set(kCmdSet0 + s);
        if (fkiss_hooks.toolbar_repaint) fkiss_hooks.toolbar_repaint();
    }
    if (doll.set_used[0]) {
        ++n;
        change_set(kCmdSet0);
    }
    uint32_t t = ticks() - t0;
    fkiss_trace(doll, "%d set(s) displayed.\n%lu.%03lu sec. elapsed.\n", static_cast<int>(n),
                static_cast<unsigned long>(t / 1000), static_cast<unsigned long>(t % 1000));
    if (t == 0)
        fkiss_trace(doll, "KISS bench: Infinite(^^;\n");
    else
        fkiss_trace(doll, "KISS bench: %lu\n", static_cast<unsigned long>(n * 60000u / t));
    return static_cast<int32_t>(n);
}

bool set_command(int32_t command) {
    if (command >= kCmdSet0 && command < kCmdSet0 + kSets)
        change_set(command);
    else if (command == kCmdSetBenchmark)
        set_benchmark();
    else if (command == kCmdNextSet)
        next_set();
    else if (command == kCmdPreviousSet)
        previous_set();
    else if (command == kCmdNextGroup)
        next_palette_group();
    else if (command == kCmdPreviousGroup)
        previous_palette_group();
    else if (command >= kCmdGroup0 && command < kCmdGroup0 + kGroups)
        change_palette_group(command);
    else if (command == kCmdAdjustAll)
        adjust_objects_all();
    else if (command >= kCmdAdjustFrom0 && command < kCmdAdjustFrom0 + kSets)
        adjust_objects_from(command);
    else
        return false;
    return true;
}

} // namespace tolven
