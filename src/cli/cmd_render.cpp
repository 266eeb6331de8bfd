// render PATH [--set N] [--group G] [--mode 256|true|half] [--zoom Z] [--gamma] [--plain]
//        -o OUT.png
//
// Opens the doll as the viewer does (start-up events included), composites the whole
// playfield of the set in the display mode the viewer would choose (or the one asked for)
// and writes what the view paints at that zoom through the program's own scaler, gamma
// applied as while painting.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/open_doll.h"
#include "cli/paint_png.h"
#include "fkiss/set_switch.h"
#include "fkiss/startup.h"
#include "model/doll.h"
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
    "usage: tolven-cli render PATH [--cnf NAME] [--set N] [--group G] [--mode 256|true|half]\n"
    "                  [--zoom 2|3|4|8|16|32|64] [--gamma] [--plain] -o OUT.png\n";

// Largest picture written: 2^27 pixels (384 MiB of RGB rows, held twice while writing).
constexpr int64_t kMaxPicturePixels = int64_t(1) << 27;

struct RenderArgs {
    int set = -1;   // -1: the first used set
    int group = -1; // -1: the set's own group
    int mode = -1;  // -1: what the doll needs
    uint32_t zoom = 4;
    bool gamma = false;
    bool plain = false;
    std::string out;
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
        else if (!has_value)
            return false;
        else if (k == "-o")
            a.out = rest[++i];
        else if (k == "--set") {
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
    return !a.out.empty();
}

} // namespace

int cmd_render(int argc, char** argv) {
    OpenRequest req;
    std::vector<std::string> rest;
    RenderArgs args;
    if (!parse_open_args(argc, argv, req, rest) || !parse_render_args(rest, args)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    OpenResult r = open_doll(req);
    for (const LoadMessage& m : r.messages) std::fprintf(stderr, "%s\n", format_message(m).c_str());
    if (r.status == 2) return 2;

    gamma_on = args.gamma;
    gamma_table_build(true);
    scaler_24_select();
    // The viewer starts on the vector family where the processor has it.
    if (!args.plain && mmx_available() && !mmx_enabled) toggle_mmx();
    if (args.plain && mmx_enabled) toggle_mmx();
    view = ViewState{};

    // As the viewer opens a doll (first used set, start-up events, first composite, "begin"
    // and "set"), then the set, group and mode asked for, as the menu commands change them.
    doll_start(doll, true);
    if (!offscreen.first_row) {
        std::fprintf(stderr, "tolven-cli: no offscreen image for a %d x %d playfield\n",
                     doll.map_width, doll.map_height);
        return 2;
    }
    if (args.set >= 0) change_set(kCmdSet0 + args.set);
    if (args.group >= 0) change_palette_group(kCmdGroup0 + args.group);
    if (args.mode >= 0) set_display_mode(155 + args.mode);
    zoom_set(args.zoom);

    const uint32_t z = view.zoom;
    Rect window{0, 0, static_cast<int32_t>(int64_t(offscreen.width) * z / 4),
                static_cast<int32_t>(int64_t(offscreen.height) * z / 4)};
    PaintPlan plan =
        paint_plan(window, z, 0, 0, offscreen.width, offscreen.height, offscreen.depth, true);
    // The picture is held twice (scaled block and PNG rows): refuse what would not fit.
    if (int64_t(plan.dw) * plan.dh > kMaxPicturePixels) {
        std::fprintf(stderr,
                     "tolven-cli: %d x %d pixels is too large a picture; use a lower --zoom\n",
                     plan.dw, plan.dh);
        return 2;
    }
    if (!write_painted_png(args.out, plan)) return 2;
    return r.status;
}

} // namespace tolven::cli
