// thumbnail IN OUT.png [--cnf NAME] [--size N]
//
// The picture a file manager shows for a doll: the doll opened as the viewer opens it
// (start-up events run, first set on show), the whole playfield reduced by area averaging to
// fit N x N (256 by default; smaller dolls keep their size). The file appears whole or not
// at all: it is written beside OUT under a temporary name and renamed into place. Exit status
// 0 when written, 1 when the doll could not be opened or the picture not written (no file is
// left behind), 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/area_scale.h"
#include "cli/commands.h"
#include "cli/open_doll.h"
#include "cli/png_write.h"
#include "model/doll.h"
#include "platform/headless_host.h"
#include "play/stage.h"
#include "render/blit.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/scene.h"

namespace tolven::cli {

namespace {

const char kUsage[] = "usage: tolven-cli thumbnail IN OUT.png [--cnf NAME] [--size N]\n";

constexpr int32_t kDefaultSize = 256;
constexpr int32_t kMaxSize = 4096;

// The offscreen image as red-green-blue rows (8-bit images through the display colours).
std::vector<uint8_t> offscreen_rgb(const Scene& s) {
    const Offscreen& off = s.offscreen;
    std::vector<uint8_t> rgb(static_cast<size_t>(off.width) * off.height * 3);
    uint8_t* o = rgb.data();
    for (int32_t y = 0; y < off.height; ++y) {
        const uint8_t* r = off.row(y);
        if (off.depth == 24) {
            for (int32_t x = 0; x < off.width; ++x, o += 3, r += 3) {
                o[0] = r[2];
                o[1] = r[1];
                o[2] = r[0];
            }
        } else {
            for (int32_t x = 0; x < off.width; ++x, o += 3) {
                const Rgbx& c = s.display_colors.entries[r[x]];
                o[0] = c.r;
                o[1] = c.g;
                o[2] = c.b;
            }
        }
    }
    return rgb;
}

// Writes the PNG under a temporary name in OUT's folder, then renames it to OUT.
bool write_whole(const std::string& out, int32_t w, int32_t h, const std::vector<uint8_t>& rgb,
                 std::string& error) {
    std::string tmp = out + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        error = "cannot create a file beside " + out;
        return false;
    }
    close(fd);
    if (!png_write(tmp, w, h, 3, rgb.data(), static_cast<size_t>(w) * 3, error)) {
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "cannot write " + out;
        return false;
    }
    return true;
}

} // namespace

int cmd_thumbnail(int argc, char** argv) {
    OpenRequest req;
    std::vector<std::string> rest;
    std::string out;
    int32_t size = kDefaultSize;
    bool ok = parse_open_args(argc, argv, req, rest);
    for (size_t i = 0; ok && i < rest.size(); ++i) {
        const std::string& k = rest[i];
        if (k == "--size" && i + 1 < rest.size()) {
            char* end = nullptr;
            long n = std::strtol(rest[++i].c_str(), &end, 10);
            ok = !rest[i].empty() && !*end && n >= 1 && n <= kMaxSize;
            size = static_cast<int32_t>(n);
        } else if (out.empty() && k.compare(0, 1, "-") != 0) {
            out = k;
        } else {
            ok = false;
        }
    }
    if (!ok || req.path.empty() || out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    HeadlessHost host;
    Stage stage(host);
    OpenResult r = open_doll(req, stage.doll);
    for (const LoadMessage& m : r.messages) std::fprintf(stderr, "%s\n", format_message(m).c_str());
    if (r.status == 2) return 1;
    select_blits(stage, true);
    stage_start(stage, true);
    const Offscreen& off = stage.offscreen;
    if (!off.first_row || off.width < 1 || off.height < 1) {
        std::fprintf(stderr, "tolven-cli: the doll has no picture\n");
        return 1;
    }
    int32_t w = 0, h = 0;
    fit_size(off.width, off.height, size, w, h);
    std::vector<uint8_t> rgb = offscreen_rgb(stage);
    if (w != off.width || h != off.height)
        rgb = area_scale_rgb(rgb.data(), off.width, off.height, w, h);
    std::string error;
    if (rgb.empty() || !write_whole(out, w, h, rgb, error)) {
        std::fprintf(stderr, "tolven-cli: %s\n",
                     error.empty() ? "cannot scale the picture" : error.c_str());
        return 1;
    }
    return 0;
}

} // namespace tolven::cli
