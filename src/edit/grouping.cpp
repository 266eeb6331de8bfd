#include "edit/grouping.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "edit/edit_mode.h"
#include "model/placement.h"
#include "model/trace.h"
#include "play/object_ops.h"
#include "play/stage.h"
#include "render/compositor.h"
#include "render/offscreen.h"

namespace tolven {

namespace {

uint32_t ptr32(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

bool inside(const Stage& st, const Cel& c, const Rect& s) {
    const int64_t x = int64_t(c.obj->x[st.current_set]) + c.x;
    const int64_t y = int64_t(c.obj->y[st.current_set]) + c.y;
    return x >= s.left && y >= s.top && x + c.w <= s.right && y + c.h <= s.bottom;
}

// The cel after c in its object's chain (from the first cel on), or none.
const Cel* chain_next(const Cel* c) {
    const std::vector<Cel*>& cels = c->obj->cels;
    auto it = std::find(cels.begin(), cels.end(), c);
    return it == cels.end() || it == cels.begin() ? nullptr : *std::prev(it);
}

// Each object with its neighbours in number order.
void trace_objects(const Doll& d) {
    if (!d.debug) return;
    for (auto it = d.object_index.begin(); it != d.object_index.end(); ++it) {
        const DollObject* before = it == d.object_index.begin() ? nullptr : std::prev(it)->second;
        const DollObject* after =
            std::next(it) == d.object_index.end() ? nullptr : std::next(it)->second;
        trace_printf(d, "#%d %08X->%08X->%08X\n", it->second->number, ptr32(before),
                     ptr32(it->second), ptr32(after));
    }
}

// Takes an object off the list and out of the index. Its record stays with the doll until
// the doll is freed: scripts and the drag history may still name it, and moving a record
// without cels is harmless where using a freed one is not.
void retire_object(Doll& d, DollObject* o) {
    auto it = d.object_index.find(o->number);
    if (it == d.object_index.end() || it->second != o) return;
    d.object_index.erase(it);
    o->cels.clear();
    o->followers.clear();
    o->leader = nullptr;
    object_extents_compute(*o);
}

// Gives the doll a new object: into the store, and into the list by its number (which the
// caller chose free).
void insert_object(Doll& d, std::unique_ptr<DollObject> owned) {
    DollObject* o = owned.get();
    d.object_store.push_back(std::move(owned));
    d.object_index.emplace(o->number, o);
}

Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The area the object's cels cover in the current set.
Rect object_area(const Stage& st, const DollObject& o) {
    Rect r;
    for (const Cel* c : object_cels(o)) r = unite(r, cel_image_rect(st, *c));
    return r;
}

} // namespace

int32_t smallest_free_number(const Doll& d) {
    int32_t want = 0;
    for (const auto& [number, obj] : d.object_index) {
        if (number != want) break;
        ++want;
    }
    return want;
}

int32_t group_cels(Stage& st, const Rect& s, bool fixed_size) {
    Doll& d = st.doll;
    if (st.current_set < 0 || st.current_set >= kSets || s.empty()) return 0;
    const int cs = st.current_set;

    // 1. The candidates, front to back; the front-most one's object is the target, and each
    // later one goes to the front of its chain.
    DollObject* target = nullptr;
    int32_t count = 0;
    for (Cel* c : d.cels) {
        if (!c->obj) continue;
        trace_printf(d, "checking: #%d %s\n(cel=%08X, cel->obj->cel=%08X, sib=%08X)\n",
                     c->obj->number, c->name.c_str(), ptr32(c), ptr32(c->obj->first_cel()),
                     ptr32(chain_next(c)));
        if (c->obj->cels.size() != 1 || c->obj->cels.front() != c) {
            trace_printf(d, "not grouped\n");
            continue;
        }
        if (!inside(st, *c, s)) continue;
        trace_printf(d, "candidate\n");
        ++count;
        if (!target) {
            target = c->obj;
        } else {
            target->cels.push_back(c); // the new first cel
        }
    }
    if (!target) return 0;

    // 2. The group's bounds, each cel at the position of the object it still belongs to.
    int64_t min_x = INT32_MAX, min_y = INT32_MAX, max_x = INT32_MIN, max_y = INT32_MIN;
    Rect before;
    for (const Cel* c : object_cels(*target)) {
        const int64_t px = c->obj->x[cs], py = c->obj->y[cs];
        min_x = std::min(min_x, px + c->x0);
        min_y = std::min(min_y, py + c->y0);
        max_x = std::max(max_x, px + c->x0 + c->w0);
        max_y = std::max(max_y, py + c->y0 + c->h0);
        before = unite(before, cel_image_rect(st, *c));
    }

    // 3. Offsets follow (without fixed size) and every cel joins the target. Every line of
    // the group is written anew: the object numbers changed, and so did the first cel, whose
    // line carries the fix; without it a save would keep the old objects.
    for (Cel* c : object_cels(*target)) {
        DollObject* from = c->obj;
        c->flags |= kCelRegenLine;
        d.modified = true;
        if (!fixed_size) {
            const int32_t dx = static_cast<int32_t>(from->x[cs] - min_x);
            const int32_t dy = static_cast<int32_t>(from->y[cs] - min_y);
            c->x += dx;
            c->x0 += dx;
            c->y += dy;
            c->y0 += dy;
            if (dx || dy) {
                c->flags |= kCelRewriteHead;
                d.modified = true;
            }
        }
        trace_printf(d, "cel->obj = #%d, obj = #%d\n", from->number, target->number);
        if (from != target) {
            trace_printf(d, "vv\n");
            trace_objects(d);
            trace_printf(d, "^^\n");
            retire_object(d, from);
            c->obj = target;
            trace_objects(d);
        }
    }
    // The extents come from the cels, as everywhere else: the trimmed sizes and the minimums
    // that dragging and the object dialog use stay right.
    object_extents_compute(*target);

    if (fixed_size) {
        // The cels of other objects now sit at the target's position, which must keep the
        // larger object inside the playfield as a drag or the next load would (growing the
        // playfield, as the load does, when it cannot fit); both the old and the new places
        // are redrawn.
        if (fit_playfield(st)) {
            keep_in_playfield(st, target);
            render_all_now(st);
            return count;
        }
        keep_in_playfield(st, target);
        Rect r = unite(before, object_area(st, *target));
        render_rect(st, r.left, r.top, r.right, r.bottom);
    } else {
        const int32_t want_x = static_cast<int32_t>(min_x), want_y = static_cast<int32_t>(min_y);
        const bool grown = fit_playfield(st);
        shift_object(st, target, want_x - target->x[cs], want_y - target->y[cs]);
        if (grown) render_all_now(st);
        // Kept inside the playfield, the group may have moved after all.
        if (target->x[cs] != want_x || target->y[cs] != want_y) {
            Rect r = unite(before, object_area(st, *target));
            render_rect(st, r.left, r.top, r.right, r.bottom);
        }
    }
    return count;
}

bool fit_playfield(Stage& st) {
    Doll& d = st.doll;
    int32_t w = d.map_width, h = d.map_height;
    playfield_needed(d, w, h);
    if (w == d.map_width && h == d.map_height) return false;
    d.map_width = w;
    d.map_height = h;
    // Bodies depend on the playfield's size: found again as a load finds them.
    for (DollObject* o : doll_objects(d)) o->body = 0;
    mark_bodies(d, false);
    offscreen_create(st);
    return true;
}

int32_t ungroup_cels(Stage& st, const Rect& s) {
    Doll& d = st.doll;
    if (st.current_set < 0 || st.current_set >= kSets || s.empty()) return 0;

    // 1. The cels taken, each with a copy of its object, newest first; nothing changes yet.
    std::vector<std::pair<Cel*, std::unique_ptr<DollObject>>> taken;
    for (Cel* c : d.cels) {
        if (!c->obj || c->obj->first_cel() == c || !inside(st, *c, s)) continue;
        auto n = std::make_unique<DollObject>(*c->obj);
        n->cels = {c};
        n->followers.clear();
        n->leader = nullptr;
        taken.emplace_back(c, std::move(n));
    }
    std::reverse(taken.begin(), taken.end());

    // 2. Each cel leaves its object's chain (the others stay in it) for its new object.
    for (auto& [c, n] : taken) {
        DollObject* o = c->obj;
        if (auto at = std::find(o->cels.begin(), o->cels.end(), c); at != o->cels.end())
            o->cels.erase(at);
        object_extents_compute(*o);
        // The fix is written on the line of an object's first cel; the doll may have given it
        // on the line of the cel just taken.
        if (Cel* first = o->first_cel()) first->flags |= kCelRegenLine;
        c->obj = n.get();
        c->flags |= kCelRegenLine;
        object_extents_compute(*n);
        n->number = smallest_free_number(d);
        trace_printf(d, "%d ", n->number);
        insert_object(d, std::move(n));
    }
    if (!taken.empty()) {
        trace_printf(d, "\n");
        d.modified = true;
    }
    return static_cast<int32_t>(taken.size());
}

int32_t group_command(Stage& st, EditState& e, bool fixed_size) {
    if (!st.doll.edit_mode || !st.pointer.select_mode) return 0;
    Rect s;
    if (!selection_get(st, e, &s)) return 0;
    return group_cels(st, s, fixed_size);
}

int32_t ungroup_command(Stage& st, EditState& e) {
    if (!st.doll.edit_mode || !st.pointer.select_mode) return 0;
    Rect s;
    if (!selection_get(st, e, &s)) return 0;
    return ungroup_cels(st, s);
}

} // namespace tolven
