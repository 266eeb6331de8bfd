#include "fkiss/set_switch.h"

#include "fkiss/dispatch.h"
#include "fkiss/drag_history.h"
#include "fkiss/keywords.h"
#include "fkiss/runtime.h"
#include "fkiss/script_scene.h"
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
int32_t shown_group(const ScriptScene& st) {
    return set_in_range(st.current_set) ? st.doll.set_group[st.current_set] : 0;
}

void notify_shown(ScriptScene& st) {
    st.host->set_shown(st.current_set, shown_group(st));
}

// With an 8-bit view the changed colour table is shown by repainting the whole view.
bool realize_palette(ScriptScene& st) {
    if (!st.offscreen.first_row) return false;
    view_invalidate_image(st);
    st.host->paint_now();
    return true;
}

} // namespace

int32_t first_used_set(const Doll& d) {
    for (int32_t s = 0; s < kSets; ++s)
        if (d.set_used[s]) return s;
    return 0;
}

void switch_set(ScriptScene& st, int32_t set) {
    if (!set_in_range(set)) return;
    st.current_set = set;
    notify_shown(st);
}

void show_set(ScriptScene& st, int32_t set) {
    if (!set_in_range(set) || set == st.current_set) return;
    int32_t old_group = shown_group(st);
    switch_set(st, set);
    raise_event(st, kEvSet, EventArg::of_number(set));
    if (old_group != st.doll.set_group[set])
        raise_event(st, kEvCol, EventArg::of_number(st.doll.set_group[set]));
    // Handlers may have changed the set again; what is shown is the set now on show.
    palette_apply_current(st);
    render_all_now(st);
}

void show_group(ScriptScene& st, int32_t g) {
    if (g < 0 || g >= kGroups || !set_in_range(st.current_set)) return;
    if (st.doll.set_group[st.current_set] == g) return;
    st.doll.set_group[st.current_set] = g;
    notify_shown(st);
    raise_event(st, kEvCol, EventArg::of_number(g));
    palette_apply_current(st);
    // A 24-bit view is composited again; an 8-bit view only needs its colour table changed.
    if (st.doll.rgb_view || !realize_palette(st)) render_all_now(st);
}

void next_set(ScriptScene& st) {
    for (int32_t s = st.current_set + 1; s < kSets; ++s)
        if (st.doll.set_used[s]) return show_set(st, s);
}

void previous_set(ScriptScene& st) {
    for (int32_t s = st.current_set - 1; s >= 0; --s)
        if (st.doll.set_used[s]) return show_set(st, s);
}

void next_group(ScriptScene& st) {
    int32_t g = shown_group(st) + 1;
    if (g < st.doll.max_groups) show_group(st, g);
}

void previous_group(ScriptScene& st) {
    int32_t g = shown_group(st) - 1;
    if (g >= 0) show_group(st, g);
}

void adjust_objects_from(ScriptScene& st, int32_t k) {
    const int32_t cur = st.current_set;
    if (!set_in_range(k) || k == cur || !set_in_range(cur)) return;
    for (Cel* c : st.doll.cels) {
        if (!c->obj || !c->sets[cur] || !c->sets[k]) continue;
        c->obj->x[cur] = c->obj->x[k];
        c->obj->y[cur] = c->obj->y[k];
    }
    render_all(st);
}

void adjust_objects_all(ScriptScene& st) {
    for (Cel* c : st.doll.cels) {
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
    if (st.current_set != 0) render_all(st);
}

int32_t set_benchmark(ScriptScene& st) {
    uint32_t t0 = st.host->clock_ms();
    uint32_t n = 0;
    for (int32_t s = 0; s < kSets; ++s) {
        if (!st.doll.set_used[s]) continue;
        ++n;
        show_set(st, s);
        st.host->toolbar_repaint();
    }
    if (st.doll.set_used[0]) {
        ++n;
        show_set(st, 0);
    }
    uint32_t t = st.host->clock_ms() - t0;
    const Doll& d = st.doll;
    fkiss_trace(d, "%d set(s) displayed.\n%lu.%03lu sec. elapsed.\n", static_cast<int>(n),
                static_cast<unsigned long>(t / 1000), static_cast<unsigned long>(t % 1000));
    if (t == 0)
        fkiss_trace(d, "KISS bench: Infinite(^^;\n");
    else
        fkiss_trace(d, "KISS bench: %lu\n", static_cast<unsigned long>(n * 60000u / t));
    return static_cast<int32_t>(n);
}

} // namespace tolven
