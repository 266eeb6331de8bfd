// thumbnail IN OUT.png [--cnf NAME] [--size N]
//
// The picture a file manager shows for a doll: the doll opened as the viewer opens it
// (start-up events run, first set on show), the whole playfield reduced by area averaging to
// fit N x N (256 by default; smaller dolls keep their size). A cel file alone is shown on a
// playfield of its own size, coloured by the first palette file of its folder; a palette file
// alone as its first group's colours, sixteen to a row. The file appears whole or not
// at all: it is written beside OUT under a temporary name and renamed into place. Exit status
// 0 when written, 1 when the doll could not be opened or the picture not written (no file is
// left behind), 2 for a wrong command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/area_scale.h"
#include "cli/commands.h"
#include "cli/open_doll.h"
#include "cli/png_write.h"
#include "cli/shown_name.h"
#include "model/doll.h"
#include "model/text.h"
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

namespace fs = std::filesystem;

std::string lower_extension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The first palette file of the folder by name, or empty.
std::string first_palette_beside(const std::string& path) {
    fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : ".";
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && lower_extension(e.path().string()) == ".kcf")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names.empty() ? std::string() : names.front();
}

// True when `name` can stand as one word of a configuration line.
bool plain_word(const std::string& name) {
    return !name.empty() && name.find_first_of(" \t;%#()[]$=\r\n") == std::string::npos;
}

// The colours of the doll's first palette group as squares, sixteen to a row, `size` across.
std::vector<uint8_t> swatches(const Doll& d, int32_t size, int32_t& w, int32_t& h) {
    const int32_t colors = std::clamp<int32_t>(d.palette_files[0].colors, 1, kColors);
    const int32_t cell = std::max(1, size / 16);
    const int32_t rows = (colors + 15) / 16;
    w = cell * 16;
    h = cell * rows;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0);
    for (int32_t i = 0; i < colors; ++i) {
        const Rgbx& c = d.shared_palette[0][d.map_start[0] + i];
        for (int32_t y = (i / 16) * cell; y < (i / 16 + 1) * cell; ++y)
            for (int32_t x = (i % 16) * cell; x < (i % 16 + 1) * cell; ++x) {
                uint8_t* p = rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
    }
    return rgb;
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

    // A cel or palette file alone: a configuration made here stands for its doll.
    const std::string ext = lower_extension(req.path);
    const std::string name = fs::path(req.path).filename().string();
    const bool lone_cel = ext == ".cel", lone_palette = ext == ".kcf";
    if (lone_cel || lone_palette) {
        std::error_code ec;
        const std::string palette = lone_cel ? first_palette_beside(req.path) : name;
        if (!fs::is_regular_file(req.path, ec) || !plain_word(name) ||
            (!palette.empty() && !plain_word(palette))) {
            std::fprintf(stderr, "tolven-cli: cannot show %s alone\n",
                         shown_path(req.path).c_str());
            return 1;
        }
        req.cnf_text = (palette.empty() ? "" : "%" + palette + "\n") +
                       (lone_cel ? "#0 " + name + "\n$0 0,0\n" : std::string());
    }

    HeadlessHost host;
    Stage stage(host);
    OpenResult r = open_doll(req, stage.doll);
    if (lone_cel && r.status != 2 && !stage.doll.cels.empty()) {
        // Again on a playfield just large enough for the cel at its offset.
        const Cel& c = *stage.doll.cels.front();
        const int64_t w = int64_t(c.x0) + c.w0, h = int64_t(c.y0) + c.h0;
        if (w >= 1 && h >= 1 && w <= 65535 && h <= 65535) {
            req.cnf_text = "(" + std::to_string(w) + "," + std::to_string(h) + ")\n" + req.cnf_text;
            r = open_doll(req, stage.doll);
        }
    }
    for (const LoadMessage& m : r.messages) std::fprintf(stderr, "%s\n", format_message(m).c_str());
    if (r.status == 2) return 1;
    if (lone_palette) {
        int32_t w = 0, h = 0;
        std::string error;
        if (stage.doll.palette_count < 1) {
            std::fprintf(stderr, "tolven-cli: %s holds no colours\n", shown_path(req.path).c_str());
            return 1;
        }
        std::vector<uint8_t> rgb = swatches(stage.doll, size, w, h);
        if (!write_whole(out, w, h, rgb, error)) {
            std::fprintf(stderr, "tolven-cli: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (lone_cel && stage.doll.cels.empty()) {
        std::fprintf(stderr, "tolven-cli: %s could not be read\n", shown_path(req.path).c_str());
        return 1;
    }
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
