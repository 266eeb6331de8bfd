// One pointer move of a drag, from the handler to the painted rectangle: pointer_move
// (limits, the new position, render_rect of the changed area) and then the paint of the
// window rectangle it invalidated, scaled as the view paints it. Beside it in the same run:
// render_rect of the same area alone (the compositor's share) and a whole-playfield composite
// (what a viewer that redraws everything per move would pay). The dolls: a synthetic stress
// doll (640 x 480, 300 cels, a third 32-bit with opacity below 255, some multiply) and the
// largest real doll; zoom 100 % and 400 %. Every figure uses the blits the viewer selects (the
// vector family, its widest member the processor runs); move_and_paint_plain_blits is the
// same move with the plain family, beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "fkiss/viewport.h"
#include "model/cnf.h"
#include "model/doll.h"
#include "model/dollfile.h"
#include "platform/headless_host.h"
#include "play/hit_test.h"
#include "play/pointer.h"
#include "play/scroll.h"
#include "play/stage.h"
#include "render/blit.h"
#include "render/compositor.h"
#include "render/display_mode.h"
#include "render/offscreen.h"
#include "render/scaled_paint.h"
#include "render/view_state.h"
#include "render/zoom.h"

namespace fs = std::filesystem;
using namespace tolven;

namespace {

// ---- a headless host that keeps the union of what was invalidated instead of its record

class DirtyHost : public HeadlessHost {
  public:
    // Empty means nothing was invalidated since the last reset. paint_dirty and both render
    // branches of drag_step put it back to Rect{}, or the area of one step would leak into the
    // next.
    Rect dirty;
    // Grows a single bounding box: {10,10,20,20} followed by {30,5,40,15} gives {10,5,40,20}, the
    // gap included. The first non-empty rectangle is copied, not merged, because a merge with the
    // empty box would stretch the result to that box's corners.
    void invalidate(const Rect& r) override {
        if (r.empty()) return;
        if (dirty.empty()) {
            dirty = r;
            return;
        }
        dirty = Rect{std::min(dirty.left, r.left), std::min(dirty.top, r.top),
                     std::max(dirty.right, r.right), std::max(dirty.bottom, r.bottom)};
    }
    // Painting is left to paint_dirty, so drag_step decides when it happens.
    void paint_now() override {}
    void resize_view(int32_t, int32_t) override {}
    void scroll_view(int32_t, int32_t) override {}
};

// Each benchmark drags on a stage of its own.
struct BenchStage {
    // Must stay declared before st, whose initialiser takes it: members are built in this order
    // and destroyed in reverse.
    DirtyHost host;
    Stage st{host};
};

// ---- dolls

void stress_cel(Doll& doll, std::mt19937& rng, int32_t number, bool argb) {
    Cel tmpl;
    tmpl.bpp = argb ? 32 : 8;
    for (uint8_t& s : tmpl.sets) s = 1;
    auto c = cel_create("stress.cel", tmpl);
    int32_t w = 24 + static_cast<int32_t>(rng() % 140), h = 24 + static_cast<int32_t>(rng() % 140);
    int32_t bytes = argb ? 4 : 1;
    c->w = c->w0 = w;
    c->h = c->h0 = h;
    c->stride = w * bytes;
    c->pixels.assign(static_cast<size_t>(c->stride) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
            double r = dx * dx + dy * dy;
            if (r > 1) continue;
            uint8_t* p = c->pixels.data() + static_cast<size_t>(y) * c->stride + x * bytes;
            if (argb) {
                p[0] = static_cast<uint8_t>(rng());
                p[1] = static_cast<uint8_t>(rng());
                p[2] = static_cast<uint8_t>(rng());
                p[3] = r < 0.7 ? 255 : static_cast<uint8_t>(255 * (1 - r) / 0.3);
            } else {
                p[0] = static_cast<uint8_t>(1 + rng() % 200);
            }
        }
    c->data = c->pixels.data();
    c->colors = doll.shared_tables;
    if (argb) {
        c->alpha = c->alpha0 = static_cast<uint16_t>(64 + rng() % 190);
        c->blend = rng() % 5 == 0;
    }
    DollObject o;
    o.number = number;
    for (int s = 0; s < kSets; ++s) {
        o.x[s] = o.x0[s] = static_cast<int16_t>(static_cast<int32_t>(rng() % 640) - w / 2);
        o.y[s] = o.y0[s] = static_cast<int16_t>(static_cast<int32_t>(rng() % 480) - h / 2);
    }
    cel_attach(doll, std::move(c), o, false);
}

// The fixed seed gives the same doll for each benchmark and each run, which keeps the figures
// comparable. The result is always true; it is there so that prepare can treat this like
// load_real.
bool load_stress(Stage& st) {
    Doll& doll = st.doll;
    doll.map_width = 640;
    doll.map_height = 480;
    std::mt19937 rng(42);
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i < kColors; ++i)
            doll.shared_palette[g][i] =
                Rgbx{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                     static_cast<uint8_t>(rng()), 0};
    doll.next_shared_index = 201;
    // Numbers 0, 3, 6 and so on to 297 become 32-bit cels, 100 of the 300.
    for (int n = 0; n < 300; ++n) stress_cel(doll, rng, n, n % 3 == 0);
    doll.max_fix = 32767;
    st.current_set = 0;
    return true;
}

// Created on the first call and shared afterwards. mkdtemp rewrites the X's of t in place, and an
// empty string reports that the folder could not be made.
std::string scratch_dir() {
    static std::string dir = [] {
        std::string t = (fs::temp_directory_path() / "tolven-bench-pointer-XXXXXX").string();
        return mkdtemp(t.data()) ? t : std::string();
    }();
    return dir;
}

// Unpacks the artists' dolls once and keeps the one with the largest playfield.
struct RealDoll {
    std::string name, folder, cnf;
};

// Runs once, on first use, and returns null when no doll could be unpacked and read. The result
// points into dolls, which is why the vector is filled completely before the second loop takes
// addresses.
const RealDoll* largest_doll() {
    static std::vector<RealDoll> dolls;
    static const RealDoll* best = [] {
        const std::pair<const char*, const char*> known[] = {
            {"boredom", "boredom.cnf"}, {"hatter", "1hatter.cnf"}, {"kisryoko", "ryoko.cnf"},
            {"lucca1r", "lucca.cnf"},   {"sk_kimux", "kiss.cnf"},  {"washua", "washu.cnf"},
        };
        for (auto [name, cnf] : known) {
            std::string archive = std::string(TOLVEN_DOLLS_DIR) + "/" + name + ".lzh";
            // A missing archive, a missing scratch folder or a failing lha just leaves that doll
            // out.
            if (!fs::exists(archive) || scratch_dir().empty()) continue;
            std::string folder = scratch_dir() + "/" + name;
            fs::create_directories(folder);
            std::string cmd = "cd '" + folder + "' && lha -xq '" + archive + "' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) continue;
            dolls.push_back({name, folder, cnf});
        }
        const RealDoll* b = nullptr;
        int64_t area = 0;
        for (const RealDoll& d : dolls) {
            Doll doll;
            storage_push_front(doll, d.folder.c_str(), kStorageFolder, 0);
            if (!cnf_read(doll, d.cnf.c_str(), true)) continue;
            int64_t a = int64_t(doll.map_width) * doll.map_height;
            // The strict comparison keeps the earlier doll on a tie and passes over an empty
            // playfield.
            if (a > area) {
                area = a;
                b = &d;
            }
        }
        return b;
    }();
    return best;
}

bool load_real(Stage& st) {
    const RealDoll* d = largest_doll();
    if (!d) return false;
    Doll& doll = st.doll;
    storage_push_front(doll, d->folder.c_str(), kStorageFolder, 0);
    if (!cnf_read(doll, d->cnf.c_str(), true)) return false;
    // Stops at the first used set, or at the last set when none before it is used.
    st.current_set = 0;
    while (st.current_set < kSets - 1 && !doll.set_used[st.current_set]) ++st.current_set;
    return true;
}

// The view at zoom z fitted to the playfield, the image made, and an object caught at the
// front-most free cel nearest the middle. Returns the client point of the catch, or false.
bool prepare(Stage& st, bool real, uint32_t z, bool vector, Point* grab) {
    if (!(real ? load_real(st) : load_stress(st))) return false;
    select_blits(st, vector); // the viewer's choice: the vector family
    Doll& doll = st.doll;
    doll.rgb_view = true;
    st.display_mode = kModeTrueColor;
    st.render_gate = true;
    if (!offscreen_create(st)) return false;
    render_all(st);
    st.view = ViewState{};
    st.view.zoom = z;
    st.view.zoom_factor = zoom_factor_of(z);
    st.scroll = ScrollState{};
    viewport_reset(st);
    fit_frame(st, doll.map_width, doll.map_height, false);
    st.pointer = PointerSettings{};
    st.pointer.auto_scroll = false;
    pointer_reset(st);
    for (int32_t r = 0; r < std::max(doll.map_width, doll.map_height); r += 4)
        for (int32_t k = 0; k < 8; ++k) {
            int32_t x = doll.map_width / 2 + (k & 1 ? r : -r) * (k & 2 ? 1 : 0);
            int32_t y = doll.map_height / 2 + (k & 4 ? r : -r) * (k & 2 ? 0 : 1);
            Cel* c = hit_test(st, x, y);
            if (!c || c->obj->fix != 0 || c->obj->body) continue;
            *grab = {static_cast<int32_t>((x - st.view.scroll_image_x) * int64_t(z) / 4),
                     static_cast<int32_t>((y - st.view.scroll_image_y) * int64_t(z) / 4)};
            return true;
        }
    return false;
}

// Paints what the host collected and then empties it. The caller owns block and passes the same
// one each time, so its storage can be reused between moves.
void paint_dirty(BenchStage& b, std::vector<uint8_t>& block) {
    Rect& dirty = b.host.dirty;
    if (dirty.empty()) return;
    const Stage& st = b.st;
    const Offscreen& offscreen = st.offscreen;
    PaintPlan plan = paint_plan(dirty, st.view.zoom, st.view.scroll_x, st.view.scroll_y,
                                offscreen.width, offscreen.height, offscreen.depth, true);
    if (!plan.empty()) paint_scaled_block(st, plan, block);
    dirty = Rect{};
}

enum Kind { kMove, kMovePlain, kRenderRect, kRenderAll };

void drag_step(benchmark::State& state, bool real, Kind kind) {
    const uint32_t z = static_cast<uint32_t>(state.range(0));
    BenchStage b;
    Stage& st = b.st;
    Rect& dirty = b.host.dirty;
    Point grab;
    if (!prepare(st, real, z, kind != kMovePlain, &grab))
        return state.SkipWithError("no doll or nothing to catch");
    pointer_press(st, PointerEvent{grab.x, grab.y, PointerButton::kLeft, true});
    DollObject* o = st.drag.cur_obj;
    if (!o) return state.SkipWithError("nothing was caught");
    std::vector<uint8_t> block;
    // Eight image pixels per move, back and forth, so the object stays where it was caught.
    const int32_t step = static_cast<int32_t>(8 * z / 4);
    int64_t moves = 0, painted = 0;
    Rect area;
    for (auto _ : state) {
        int32_t dx = (moves++ & 1) ? 0 : step;
        if (kind == kMove || kind == kMovePlain) {
            pointer_move(st, PointerEvent{grab.x + dx, grab.y, PointerButton::kLeft, true});
            painted += int64_t(dirty.right - dirty.left) * (dirty.bottom - dirty.top);
            paint_dirty(b, block);
        } else if (kind == kRenderRect) {
            int32_t x = o->x[st.current_set];
            area = Rect{x + o->min_x, o->y[st.current_set] + o->min_y, x + o->w + 8,
                        o->y[st.current_set] + o->h};
            render_rect(st, area.left, area.top, area.right, area.bottom);
            dirty = Rect{};
        } else {
            render_all(st);
            dirty = Rect{};
        }
        benchmark::ClobberMemory();
    }
    pointer_release(st);
    if ((kind == kMove || kind == kMovePlain) && moves)
        state.counters["painted_px"] = double(painted) / double(moves);
    state.counters["object_px"] = double(o->w - o->min_x) * (o->h - o->min_y);
    state.SetLabel(real ? largest_doll()->name : "stress");
}

void register_all() {
    const std::pair<const char*, Kind> kinds[] = {{"move_and_paint", kMove},
                                                  {"move_and_paint_plain_blits", kMovePlain},
                                                  {"render_rect_alone", kRenderRect},
                                                  {"render_all", kRenderAll}};
    for (bool real : {false, true})
        for (auto [name, kind] : kinds)
            benchmark::RegisterBenchmark(
                (std::string("drag/") + (real ? "largest_real/" : "stress/") + name).c_str(),
                drag_step, real, kind)
                ->Arg(4)
                ->Arg(16)
                ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // When no benchmark asked for the folder, this call creates it and the next removes it again.
    if (!scratch_dir().empty()) fs::remove_all(scratch_dir());
    return 0;
}
