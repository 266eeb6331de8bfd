// The compositor and the scalers, each figure beside its peer in one run:
//   - the full-playfield composite of every real doll, plain and vector family, 8-bit and
//     24-bit image;
//   - a synthetic stress doll (640 x 480, 300 cels, a third of them 32-bit with opacity below
//     255, some with multiply): the full composite and a 64 x 64 dirty rectangle (one drag
//     step), both families;
//   - the stress doll's normal 32-bit cels composited by our blit_argb (the plain family and
//     every member of the vector family the processor runs: SSE2, AVX2), by pixman's OVER
//     onto its native x8r8g8b8 (the peer), by pixman's OVER onto the same 24-bit image
//     (r8g8b8, which pixman has no fast path for; beside it, named as such), and a memcpy of
//     the bytes they touch;
//   - the nearest-neighbour scalers at every zoom on the largest real doll, painting a
//     1280 x 960 view.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/cnf.h"
#include "model/doll.h"
#include "model/dollfile.h"
#include "platform/headless_host.h"
#include "play/stage.h"
#include "render/blit.h"
#include "render/compositor.h"
#include "render/display_mode.h"
#include "render/gamma.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/scale.h"
#include "render/scaled_paint.h"

#ifdef TOLVEN_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace fs = std::filesystem;
using namespace tolven;

namespace {

// ---------------------------------------------------------------------------------------
// Dolls

struct RealDoll {
    // name is the archive's base name and also labels the benchmarks; folder is where it was
    // unpacked; cnf is the configuration to read from there.
    std::string name, folder, cnf;
};

// One folder per process, made on the first call. An empty result means mkdtemp failed; real_dolls
// then unpacks nothing and main has nothing to remove.
std::string scratch_dir() {
    static std::string dir = [] {
        std::string t = (fs::temp_directory_path() / "tolven-bench-XXXXXX").string();
        return mkdtemp(t.data()) ? t : std::string();
    }();
    return dir;
}

// Unpacks the archives on the first call and leaves the vector alone afterwards. That matters
// because register_all and largest_doll hand out pointers to its elements, which have to stay
// valid until the benchmarks have run.
const std::vector<RealDoll>& real_dolls() {
    static std::vector<RealDoll> dolls = [] {
        std::vector<RealDoll> out;
        const std::pair<const char*, const char*> known[] = {
            {"boredom", "boredom.cnf"}, {"hatter", "1hatter.cnf"}, {"kisryoko", "ryoko.cnf"},
            {"lucca1r", "lucca.cnf"},   {"sk_kimux", "kiss.cnf"},  {"washua", "washu.cnf"},
        };
        for (auto [name, cnf] : known) {
            std::string archive = std::string(TOLVEN_DOLLS_DIR) + "/" + name + ".lzh";
            if (!fs::exists(archive) || scratch_dir().empty()) continue;
            std::string folder = scratch_dir() + "/" + name;
            fs::create_directories(folder);
            // The cd makes lha unpack into the doll's own folder, and && keeps it from unpacking
            // elsewhere when the cd fails.
            std::string cmd = "cd '" + folder + "' && lha -xq '" + archive + "' >/dev/null 2>&1";
            // A doll that can't be unpacked is dropped, so it simply has no composite benchmarks.
            if (std::system(cmd.c_str()) != 0) continue;
            out.push_back({name, folder, cnf});
        }
        return out;
    }();
    return dolls;
}

// The headless host without its call record (which would grow with every composite).
class QuietHost : public HeadlessHost {
  public:
    void invalidate(const Rect&) override {}
    void paint_now() override {}
};

// Each benchmark composites on a stage of its own.
struct BenchStage {
    // Comes before st because st is constructed from it; swapping the two would pass on a host
    // that isn't built yet.
    QuietHost host;
    Stage st{host};
};

// Makes the image for the loaded doll at the depth asked for.
bool make_image(Stage& st, bool rgb) {
    // rgb_view and display_mode must agree and be set before offscreen_create. True selects the
    // 24-bit image, false the 8-bit one.
    st.doll.rgb_view = rgb;
    st.display_mode = rgb ? kModeTrueColor : kMode256;
    st.render_gate = true;
    return offscreen_create(st);
}

// Adds the unpacked folder to the doll's storage first, so that cnf_read has a place to find the
// configuration. Works on a bare Doll, which lets largest_doll measure playfields without a stage.
bool read_real(Doll& doll, const RealDoll& d) {
    storage_push_front(doll, d.folder.c_str(), kStorageFolder, 0);
    return cnf_read(doll, d.cnf.c_str(), true) != 0;
}

// Reads the doll onto the stage and shows its first used set.
bool load_real(Stage& st, const RealDoll& d) {
    if (!read_real(st.doll, d)) return false;
    // Ends on the last set if none of the earlier ones is marked as used, so the index stays in
    // range.
    st.current_set = 0;
    while (st.current_set < kSets - 1 && !st.doll.set_used[st.current_set]) ++st.current_set;
    return true;
}

// A cel of w x h with an elliptic outline (transparent corners), 8-bit or 32-bit.
Cel* stress_cel(Doll& doll, std::mt19937& rng, int32_t number, bool argb) {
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
            if (dx * dx + dy * dy > 1) continue;
            uint8_t* p = c->pixels.data() + static_cast<size_t>(y) * c->stride + x * bytes;
            if (argb) {
                p[0] = static_cast<uint8_t>(rng());
                p[1] = static_cast<uint8_t>(rng());
                p[2] = static_cast<uint8_t>(rng());
                // Mostly opaque inside, soft towards the edge.
                double r = dx * dx + dy * dy;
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
        o.x[s] = static_cast<int16_t>(static_cast<int32_t>(rng() % 640) - w / 2);
        o.y[s] = static_cast<int16_t>(static_cast<int32_t>(rng() % 480) - h / 2);
    }
    return cel_attach(doll, std::move(c), o, false);
}

void load_stress(Stage& st) {
    Doll& doll = st.doll;
    doll.map_width = 640;
    doll.map_height = 480;
    // A constant seed makes the stress, blit, pixman and memcpy benchmarks work on the same 300
    // cels, without which their figures could not be set side by side.
    std::mt19937 rng(42);
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i < kColors; ++i)
            doll.shared_palette[g][i] =
                Rgbx{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                     static_cast<uint8_t>(rng()), 0};
    // One past the highest index the 8-bit cels use, which is 200.
    doll.next_shared_index = 201;
    for (int n = 0; n < 300; ++n) stress_cel(doll, rng, n, n % 3 == 0);
    st.current_set = 0;
}

// ---------------------------------------------------------------------------------------
// Composites

void real_composite(benchmark::State& state, const RealDoll* d, bool rgb, bool vector) {
    BenchStage b;
    Stage& st = b.st;
    // The doll has to be loaded before its image is made; the short circuit skips the second step
    // when the first fails.
    if (!load_real(st, *d) || !make_image(st, rgb)) {
        state.SkipWithError("doll not loaded");
        return;
    }
    // Chooses the plain or the vector family for this stage once, so the choice is not part of the
    // timing.
    select_blits(st, vector);
    for (auto _ : state) {
        render_all(st);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = double(st.doll.map_width) * st.doll.map_height;
    // Counts whole image rows, stride times height, so the byte rate includes any padding at the
    // row ends.
    state.SetBytesProcessed(int64_t(state.iterations()) * st.offscreen.stride *
                            st.offscreen.height);
}

void stress(benchmark::State& state, bool drag, bool vector) {
    BenchStage b;
    Stage& st = b.st;
    load_stress(st);
    if (!make_image(st, true)) {
        state.SkipWithError("no image");
        return;
    }
    // The clipped cel boxes the step draws, by kind: what the figure is made of.
    Rect r = drag ? Rect{288, 208, 352, 272} : Rect{0, 0, 640, 480};
    double px_index = 0, px_argb = 0, px_multiply = 0;
    for (const Cel* c : st.doll.cels) {
        int32_t X = c->obj->x[0] + c->x, Y = c->obj->y[0] + c->y;
        int32_t w = std::min(X + c->w, r.right) - std::max(X, r.left);
        int32_t h = std::min(Y + c->h, r.bottom) - std::max(Y, r.top);
        if (w <= 0 || h <= 0) continue;
        double a = double(w) * h;
        (c->bpp != 32 ? px_index : c->blend ? px_multiply : px_argb) += a;
    }
    state.counters["px_index"] = px_index;
    state.counters["px_argb"] = px_argb;
    state.counters["px_multiply"] = px_multiply;
    select_blits(st, vector);
    for (auto _ : state) {
        if (drag)
            render_rect(st, 288, 208, 352, 272);
        else
            render_all(st);
        benchmark::ClobberMemory();
    }
}

// The normal (not multiply) 32-bit cels of the stress doll, clipped to the playfield.
struct ArgbRun {
    // Borrowed from the doll, like src, so a run is valid only as long as the stage that holds the
    // doll. The blits take stride and opacity from it.
    const Cel* cel;
    int32_t x, y, w, h; // destination box
    const uint8_t* src; // first source pixel
};

std::vector<ArgbRun> argb_runs(const Doll& doll) {
    std::vector<ArgbRun> out;
    for (const Cel* c : reversed(doll.cels)) {
        if (c->bpp != 32 || c->blend) continue;
        int32_t X = c->obj->x[0] + c->x, Y = c->obj->y[0] + c->y;
        int32_t X2 = std::min(X + c->w, doll.map_width), Y2 = std::min(Y + c->h, doll.map_height);
        const uint8_t* src = c->data;
        if (X < 0) {
            src += -X * 4;
            X = 0;
        }
        if (Y < 0) {
            src += -Y * c->stride;
            Y = 0;
        }
        if (X2 <= X || Y2 <= Y) continue;
        out.push_back({c, X, Y, X2 - X, Y2 - Y, src});
    }
    return out;
}

// member: -1 the plain family, else that member of vector_family_members().
void argb_ours(benchmark::State& state, int member) {
    BenchStage b;
    Stage& st = b.st;
    const Offscreen& offscreen = st.offscreen;
    load_stress(st);
    if (!make_image(st, true)) return state.SkipWithError("no image");
    std::vector<ArgbRun> runs = argb_runs(st.doll);
    select_blits(st, false);
    if (member >= 0) st.blits = vector_family_members()[static_cast<size_t>(member)];
    int64_t px = 0;
    for (const ArgbRun& r : runs) px += int64_t(r.w) * r.h;
    for (auto _ : state) {
        for (const ArgbRun& r : runs)
            st.blits.argb(offscreen.row(r.y) + 3 * r.x, r.src, r.w, r.h, offscreen.pitch,
                          r.cel->stride, r.cel->alpha);
        benchmark::ClobberMemory();
    }
    state.counters["cels"] = double(runs.size());
    state.SetItemsProcessed(state.iterations() * px);
}

// The bandwidth floor: each run's destination rows overwritten by memcpy.
void argb_memcpy(benchmark::State& state) {
    BenchStage b;
    Stage& st = b.st;
    const Offscreen& offscreen = st.offscreen;
    load_stress(st);
    if (!make_image(st, true)) return state.SkipWithError("no image");
    std::vector<ArgbRun> runs = argb_runs(st.doll);
    int64_t px = 0;
    for (const ArgbRun& r : runs) px += int64_t(r.w) * r.h;
    for (auto _ : state) {
        for (const ArgbRun& r : runs)
            for (int32_t y = 0; y < r.h; ++y)
                std::memcpy(offscreen.row(r.y + y) + 3 * r.x, r.src + y * r.cel->stride,
                            static_cast<size_t>(r.w) * 3);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * px);
}

#ifdef TOLVEN_HAVE_PIXMAN
// pixman's OVER of the same cels (premultiplied copies, the opacity as a solid mask) onto
// the same 24-bit image (r8g8b8 is blue, green, red in memory), or onto an x8r8g8b8 image of
// the same size, pixman's native format.
void argb_pixman(benchmark::State& state, bool native) {
    BenchStage bench;
    Stage& st = bench.st;
    const Offscreen& offscreen = st.offscreen;
    load_stress(st);
    if (!make_image(st, true)) return state.SkipWithError("no image");
    std::vector<ArgbRun> runs = argb_runs(st.doll);
    std::vector<uint32_t> native_px;
    if (native) native_px.assign(static_cast<size_t>(offscreen.width) * offscreen.height, 0xFFFFFF);
    pixman_image_t* dst =
        native ? pixman_image_create_bits(PIXMAN_x8r8g8b8, offscreen.width, offscreen.height,
                                          native_px.data(), offscreen.width * 4)
               : pixman_image_create_bits(PIXMAN_r8g8b8, offscreen.width, offscreen.height,
                                          reinterpret_cast<uint32_t*>(offscreen.first_row),
                                          offscreen.stride);
    struct Src {
        std::vector<uint32_t> px;
        pixman_image_t* img = nullptr;
        pixman_image_t* mask = nullptr;
    };
    std::vector<Src> srcs(runs.size());
    int64_t px = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const ArgbRun& r = runs[i];
        Src& s = srcs[i];
        s.px.resize(static_cast<size_t>(r.w) * r.h);
        for (int32_t y = 0; y < r.h; ++y)
            for (int32_t x = 0; x < r.w; ++x) {
                const uint8_t* p = r.src + y * r.cel->stride + 4 * x;
                uint32_t a = p[3];
                uint32_t b = p[0] * a / 255, g = p[1] * a / 255, rr = p[2] * a / 255;
                s.px[static_cast<size_t>(y) * r.w + x] = a << 24 | rr << 16 | g << 8 | b;
            }
        s.img = pixman_image_create_bits(PIXMAN_a8r8g8b8, r.w, r.h, s.px.data(), r.w * 4);
        if (r.cel->alpha < 255) {
            pixman_color_t c{0, 0, 0, static_cast<uint16_t>(r.cel->alpha * 257)};
            s.mask = pixman_image_create_solid_fill(&c);
        }
        px += int64_t(r.w) * r.h;
    }
    for (auto _ : state) {
        for (size_t i = 0; i < runs.size(); ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, srcs[i].img, srcs[i].mask, dst, 0, 0, 0, 0,
                                     runs[i].x, runs[i].y, runs[i].w, runs[i].h);
        benchmark::ClobberMemory();
    }
    for (Src& s : srcs) {
        pixman_image_unref(s.img);
        if (s.mask) pixman_image_unref(s.mask);
    }
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * px);
}
#endif

// ---------------------------------------------------------------------------------------
// Scalers: a view of the largest real doll painted at each zoom.

const RealDoll* largest_doll() {
    // Found once and kept. Null when real_dolls is empty or none of its dolls can be read; scaler
    // then skips with an error.
    static const RealDoll* best = [] {
        const RealDoll* b = nullptr;
        int64_t area = 0;
        for (const RealDoll& d : real_dolls()) {
            Doll doll;
            if (!read_real(doll, d)) continue;
            int64_t a = int64_t(doll.map_width) * doll.map_height;
            // On equal areas the doll listed first stays.
            if (a > area) {
                area = a;
                b = &d;
            }
        }
        return b;
    }();
    return best;
}

void scaler(benchmark::State& state, bool rgb, bool gamma) {
    BenchStage b;
    Stage& st = b.st;
    const Offscreen& offscreen = st.offscreen;
    const RealDoll* d = largest_doll();
    if (!d || !load_real(st, *d) || !make_image(st, rgb)) return state.SkipWithError("no doll");
    // The playfield is composited once, before timing, so the loop measures scaling alone.
    render_all(st);
    // The gamma switch, its table and the 24-bit scaler are settled in this order before the first
    // paint.
    st.gamma_on = gamma;
    gamma_table_build(st, true);
    scaler_24_select(st);
    // Zoom in quarters, so 2 is 50 % and 64 is 1600 %. For an image 640 wide, z = 2 gives a window
    // of 320, while z = 16 would give 2560 and is cut to 1280.
    uint32_t z = static_cast<uint32_t>(state.range(0));
    // One paint of a 1280 x 960 view (or the whole zoomed playfield when smaller).
    Rect window{0, 0,
                static_cast<int32_t>(std::min<int64_t>(1280, int64_t(offscreen.width) * z / 4)),
                static_cast<int32_t>(std::min<int64_t>(960, int64_t(offscreen.height) * z / 4))};
    PaintPlan plan =
        paint_plan(window, z, 0, 0, offscreen.width, offscreen.height, offscreen.depth, true);
    // Kept across iterations, so its storage can be reused by later paints.
    std::vector<uint8_t> block;
    for (auto _ : state) {
        paint_scaled_block(st, plan, block);
        benchmark::DoNotOptimize(block.data());
    }
    // Items are destination pixels, which makes the rates of different zooms comparable.
    state.SetItemsProcessed(state.iterations() * int64_t(plan.dw) * plan.dh);
    state.SetLabel(d->name);
}

void register_all() {
    for (const RealDoll& d : real_dolls())
        for (bool rgb : {false, true})
            for (bool vector : {false, true}) {
                std::string name = "composite/" + d.name + (rgb ? "/24bit" : "/8bit") +
                                   (vector ? "/vector" : "/plain");
                benchmark::RegisterBenchmark(name.c_str(), real_composite, &d, rgb, vector);
            }
    for (bool drag : {false, true})
        for (bool vector : {false, true}) {
            std::string name = std::string("stress/") + (drag ? "drag64" : "full") +
                               (vector ? "/vector" : "/plain");
            benchmark::RegisterBenchmark(name.c_str(), stress, drag, vector);
        }
    benchmark::RegisterBenchmark("argb_cels/ours_plain", argb_ours, -1);
    const char* const member_names[] = {"sse2", "avx2"};
    for (size_t m = 0; m < vector_family_members().size() && m < 2; ++m)
        benchmark::RegisterBenchmark(
            (std::string("argb_cels/ours_vector_") + member_names[m]).c_str(), argb_ours,
            static_cast<int>(m));
#ifdef TOLVEN_HAVE_PIXMAN
    benchmark::RegisterBenchmark("argb_cels/pixman_over_x8r8g8b8_native", argb_pixman, true);
    benchmark::RegisterBenchmark("argb_cels/pixman_over_r8g8b8_no_fast_path", argb_pixman, false);
#endif
    benchmark::RegisterBenchmark("argb_cels/memcpy", argb_memcpy);
    for (bool rgb : {false, true})
        for (bool gamma : {false, true}) {
            if (!rgb && gamma) continue; // 8-bit gamma acts through the palette
            std::string name =
                std::string("scale/") + (rgb ? "24bit" : "8bit") + (gamma ? "_gamma" : "");
            benchmark::RegisterBenchmark(name.c_str(), scaler, rgb, gamma)
                ->Arg(2)
                ->Arg(3)
                ->Arg(4)
                ->Arg(8)
                ->Arg(16)
                ->Arg(32)
                ->Arg(64);
        }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Has to run before RunSpecifiedBenchmarks, which sees only what is registered by then.
    register_all();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removed last, since the benchmarks read the unpacked dolls from this folder while they run.
    if (!scratch_dir().empty()) fs::remove_all(scratch_dir());
    return 0;
}
