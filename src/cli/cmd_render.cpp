// render PATH [--set N [--force]] [--group G] [--mode 256|true|half] [--zoom Z] [--gamma]
//        [--plain] -o OUT.png
// render PATH... --out-dir DIR [--jobs N] [the same options]
//
// Each doll is rendered on a stage of its own; several dolls are rendered on a pool of threads
// into DIR/NAME.png (NAME: the doll's file name without its extension), each picture the same
// bytes as the one-doll command writes.
//
// Opens the doll as the viewer does (start-up events included), composites the whole
// playfield of the set in the display mode the viewer would choose (or the one asked for)
// and writes what the view paints at that zoom through the program's own scaler, gamma
// applied as while painting.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "cli/commands.h"
#include "cli/open_doll.h"
#include "cli/paint_png.h"
#include "fkiss/set_switch.h"
#include "model/doll.h"
#include "platform/headless_host.h"
#include "platform/tempdir.h"
#include "play/stage.h"
#include "render/blit.h"
#include "render/compositor.h"
#include "render/display_mode.h"
#include "render/gamma.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/scale.h"
#include "render/scaled_paint.h"
#include "render/view_state.h"
#include "render/zoom.h"

namespace tolven::cli {

namespace {

const char kUsage[] =
    "usage: tolven-cli render PATH [--cnf NAME] [--set N [--force]] [--group G]\n"
    "                  [--mode 256|true|half] [--zoom 2|3|4|8|16|32|64] [--gamma] [--plain]\n"
    "                  -o OUT.png\n"
    "       tolven-cli render PATH... --out-dir DIR [--jobs N] [the same options]\n";

// Largest picture written: 2^27 pixels (384 MiB of RGB rows, held twice while writing).
constexpr int64_t kMaxPicturePixels = int64_t(1) << 27;

struct RenderArgs {
    int set = -1;   // -1: the first used set
    int group = -1; // -1: the set's own group
    int mode = -1;  // -1: what the doll needs
    uint32_t zoom = 4;
    bool gamma = false;
    bool plain = false;
    bool force = false; // render a set the doll does not use
    std::string out;
    std::string out_dir;
    int jobs = 0; // 0: one per processor, at most one per doll
};

bool parse_int(const std::string& s, int lo, int hi, int& v) {
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || n < lo || n > hi) return false;
    v = static_cast<int>(n);
    return true;
}

bool parse_render_args(const std::vector<std::string>& rest, RenderArgs& a) {
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& k = rest[i];
        bool has_value = i + 1 < rest.size();
        if (k == "--gamma")
            a.gamma = true;
        else if (k == "--plain")
            a.plain = true;
        else if (k == "--force")
            a.force = true;
        else if (!has_value)
            return false;
        else if (k == "-o")
            a.out = rest[++i];
        else if (k == "--out-dir")
            a.out_dir = rest[++i];
        else if (k == "--jobs") {
            if (!parse_int(rest[++i], 1, 256, a.jobs)) return false;
        } else if (k == "--set") {
            if (!parse_int(rest[++i], 0, kSets - 1, a.set)) return false;
        } else if (k == "--group") {
            if (!parse_int(rest[++i], 0, kGroups - 1, a.group)) return false;
        } else if (k == "--mode") {
            const std::string& m = rest[++i];
            if (m == "256")
                a.mode = kMode256;
            else if (m == "true")
                a.mode = kModeTrueColor;
            else if (m == "half")
                a.mode = kModeHalf;
            else
                return false;
        } else if (k == "--zoom") {
            int z = 0;
            if (!parse_int(rest[++i], 2, 64, z)) return false;
            if (z != 2 && z != 3 && z != 4 && z != 8 && z != 16 && z != 32 && z != 64) return false;
            a.zoom = static_cast<uint32_t>(z);
        } else {
            return false;
        }
    }
    return a.out.empty() != a.out_dir.empty();
}

// Renders one doll on a stage of its own and writes the picture to `out`. The load's messages
// (led by `prefix`) and any failure (led by "tolven-cli: " and `prefix`) go to `log`. Returns
// the exit status.
int render_one(const OpenRequest& req, const RenderArgs& args, const std::string& out,
               const std::string& extract_dir, const std::string& prefix, std::string& log) {
    HeadlessHost host;
    Stage stage(host);
    Doll& doll = stage.doll;
    OpenRequest in_folder = req;
    in_folder.extract_dir = extract_dir;
    OpenResult r = open_doll(in_folder, doll);
    for (const LoadMessage& m : r.messages) log += prefix + format_message(m) + "\n";
    if (r.status == 2) return 2;
    const std::string fail = "tolven-cli: " + prefix;
    // A set no position line describes shows nothing the doll meant: say so, unless asked.
    if (args.set >= 0 && !doll.set_used[args.set] && !args.force) {
        std::string used;
        for (int s = 0; s < kSets; ++s)
            if (doll.set_used[s]) used += " " + std::to_string(s);
        log += fail + "the doll does not use set " + std::to_string(args.set) +
               " (its sets:" + (used.empty() ? std::string(" none") : used) +
               "); --force renders it anyway\n";
        return 2;
    }

    stage.gamma_on = args.gamma;
    gamma_table_build(stage, true);
    scaler_24_select(stage);
    // The viewer starts on the vector family where the processor has it.
    select_blits(stage, !args.plain);

    // As the viewer opens a doll (first used set, start-up events, first composite, "begin"
    // and "set"), then the set, group and mode asked for, as the menus change them.
    stage_start(stage, true);
    const Offscreen& off = stage.offscreen;
    if (!off.first_row) {
        log += fail + "no offscreen image for a " + std::to_string(doll.map_width) + " x " +
               std::to_string(doll.map_height) + " playfield\n";
        return 2;
    }
    if (args.set >= 0) show_set(stage, args.set);
    if (args.group >= 0) show_group(stage, args.group);
    if (args.mode >= 0) set_display_mode(stage, static_cast<DisplayMode>(args.mode));
    zoom_set(stage, args.zoom);

    const uint32_t z = stage.view.zoom;
    Rect window{0, 0, static_cast<int32_t>(int64_t(off.width) * z / 4),
                static_cast<int32_t>(int64_t(off.height) * z / 4)};
    PaintPlan plan = paint_plan(window, z, 0, 0, off.width, off.height, off.depth, true);
    // The picture is held twice (scaled block and PNG rows): refuse what would not fit.
    if (int64_t(plan.dw) * plan.dh > kMaxPicturePixels) {
        log += fail + std::to_string(plan.dw) + " x " + std::to_string(plan.dh) +
               " pixels is too large a picture; use a lower --zoom\n";
        return 2;
    }
    std::string error;
    if (!write_painted_png(stage, out, plan, error)) {
        log += fail + error + "\n";
        return 2;
    }
    return r.status;
}

// The picture's name for a doll path: its last component without the extension.
std::string picture_name(const std::string& path) {
    std::filesystem::path p(path);
    if (!p.has_filename()) p = p.parent_path();
    std::string stem = p.stem().string();
    return stem.empty() ? "doll" : stem;
}

} // namespace

void render_usage(FILE* out) {
    std::fputs(kUsage, out);
}

int cmd_render(int argc, char** argv) {
    // Every argument that is not an option or an option's value is a doll.
    OpenRequest common;
    std::vector<std::string> paths, rest;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        bool takes_value = a == "--cnf" || a == "-o" || a == "--out-dir" || a == "--jobs" ||
                           a == "--set" || a == "--group" || a == "--mode" || a == "--zoom";
        if (a == "--cnf" && i + 1 < argc)
            common.cnf = argv[++i];
        else if (a == "--debug")
            common.debug = true;
        else if (takes_value && i + 1 < argc) {
            rest.push_back(a);
            rest.push_back(argv[++i]);
        } else if (!a.empty() && a[0] != '-')
            paths.push_back(a);
        else
            rest.push_back(a);
    }
    RenderArgs args;
    if (paths.empty() || !parse_render_args(rest, args) ||
        (paths.size() > 1 && args.out_dir.empty())) {
        render_usage(stderr);
        return 2;
    }

    if (args.out_dir.empty()) {
        OpenRequest req = common;
        req.path = paths[0];
        std::string log;
        int status = render_one(req, args, args.out, {}, "", log);
        std::fputs(log.c_str(), stderr);
        return status;
    }

    // Several dolls: one picture each, the names must not collide.
    std::vector<std::string> outs;
    for (const std::string& p : paths) {
        std::string name = picture_name(p);
        for (const std::string& o : outs)
            if (o == args.out_dir + "/" + name + ".png") {
                std::fprintf(stderr, "tolven-cli: two dolls would both be written to %s.png\n",
                             name.c_str());
                return 2;
            }
        outs.push_back(args.out_dir + "/" + name + ".png");
    }
    std::error_code ec;
    std::filesystem::create_directories(args.out_dir, ec);
    if (!std::filesystem::is_directory(args.out_dir, ec)) {
        std::fprintf(stderr, "tolven-cli: cannot make the folder %s\n", args.out_dir.c_str());
        return 2;
    }

    unsigned jobs = args.jobs > 0 ? static_cast<unsigned>(args.jobs)
                                  : std::max(1u, std::thread::hardware_concurrency());
    jobs = std::min<unsigned>(jobs, static_cast<unsigned>(paths.size()));
    std::atomic<size_t> next{0};
    std::mutex out_lock;
    std::vector<int> status(paths.size(), 2);
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < paths.size();) {
            OpenRequest req = common;
            req.path = paths[i];
            std::string log;
            // Each stage extracts into a folder of its own: two dolls may name the same file.
            status[i] = render_one(req, args, outs[i], private_temp_subdir(), paths[i] + ": ", log);
            std::lock_guard<std::mutex> hold(out_lock);
            std::fputs(log.c_str(), stderr);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < jobs; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    int worst = 0;
    for (int s : status) worst = std::max(worst, s);
    return worst;
}

} // namespace tolven::cli
