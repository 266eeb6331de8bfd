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
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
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
#include "platform/memory_budget.h"
#include "platform/tempdir.h"
#include "play/stage.h"
#include "render/blit.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/scene.h"

namespace tolven::cli {

namespace {

const char kUsage[] =
    "usage: tolven-cli thumbnail IN OUT.png [--cnf NAME] [--size N] [--time-limit SECONDS]\n";

constexpr int32_t kDefaultSize = 256;
constexpr int32_t kMaxSize = 4096;
constexpr double kDefaultSeconds = 10;

// Row y of the offscreen image as red-green-blue (8-bit images through the display colours).
void offscreen_row_rgb(const Scene& s, int32_t y, uint8_t* o) {
    const Offscreen& off = s.offscreen;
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

// The file being written beside OUT, for the deadline to remove.
struct PartialFile {
    std::mutex mutex;
    std::string path;
    bool written = false; // OUT is in place: the run is as good as done
};

// Writes the PNG under a temporary name in OUT's folder (noted in `partial`), then renames it
// to OUT.
bool write_whole(PartialFile& partial, const std::string& out, int32_t w, int32_t h,
                 const std::vector<uint8_t>& rgb, std::string& error) {
    std::lock_guard<std::mutex> lock(partial.mutex);
    std::string tmp = out + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        error = "cannot create a file beside " + out;
        return false;
    }
    close(fd);
    partial.path = tmp;
    bool ok = png_write(tmp, w, h, 3, rgb.data(), static_cast<size_t>(w) * 3, error);
    if (ok && std::rename(tmp.c_str(), out.c_str()) != 0) {
        error = "cannot write " + out;
        ok = false;
    }
    partial.written = ok;
    if (!ok) std::remove(tmp.c_str());
    partial.path.clear();
    return ok;
}

// Ends the run with status 1 when the thumbnail is not done within its time, as a file
// manager waiting for it would otherwise wait on a doll that takes for ever: the file being
// written and the run's temporary folder are removed first.
class Deadline {
  public:
    explicit Deadline(double seconds) {
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (cv_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [this] { return done_; }))
                return;
            {
                // Waits for a file being written to be whole, then takes it away.
                std::lock_guard<std::mutex> partial(partial_.mutex);
                if (partial_.written) return;
                if (!partial_.path.empty()) std::remove(partial_.path.c_str());
                std::fprintf(stderr, "tolven-cli: the thumbnail took longer than %g s; stopped\n",
                             seconds);
                private_temp_dir_remove();
                std::_Exit(1);
            }
        });
    }
    ~Deadline() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    // The file being written, which the deadline removes when it passes.
    PartialFile& partial() const { return partial_; }

  private:
    mutable PartialFile partial_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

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

void thumbnail_usage(FILE* out) {
    std::fputs(kUsage, out);
}

int cmd_thumbnail(int argc, char** argv) {
    OpenRequest req;
    std::vector<std::string> rest;
    std::string out;
    int32_t size = kDefaultSize;
    double seconds = kDefaultSeconds;
    bool ok = parse_open_args(argc, argv, req, rest);
    for (size_t i = 0; ok && i < rest.size(); ++i) {
        const std::string& k = rest[i];
        if (k == "--size" && i + 1 < rest.size()) {
            char* end = nullptr;
            long n = std::strtol(rest[++i].c_str(), &end, 10);
            ok = !rest[i].empty() && !*end && n >= 1 && n <= kMaxSize;
            size = static_cast<int32_t>(n);
        } else if (k == "--time-limit" && i + 1 < rest.size()) {
            char* end = nullptr;
            seconds = std::strtod(rest[++i].c_str(), &end);
            ok = !rest[i].empty() && !*end && seconds > 0 && seconds <= 3600;
        } else if (out.empty() && k.compare(0, 1, "-") != 0) {
            out = k;
        } else {
            ok = false;
        }
    }
    if (!ok || req.path.empty() || out.empty()) {
        thumbnail_usage(stderr);
        return 2;
    }

    const Deadline deadline(seconds);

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
        if (!write_whole(deadline.partial(), out, w, h, rgb, error)) {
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
    // Drawn from the playfield row by row: the rows and the result count against the budget.
    MemoryHold scratch;
    if (!scratch.grow(int64_t(off.width) * 3 + int64_t(w) * h * 3 + int64_t(w) * 3 * 4 * 3)) {
        std::fprintf(stderr, "%s\n", format_message(no_memory_message()).c_str());
        return 1;
    }
    std::vector<uint8_t> rgb =
        area_scale_rows(off.width, off.height, w, h,
                        [&](int32_t y, uint8_t* o) { offscreen_row_rgb(stage, y, o); });
    std::string error;
    if (rgb.empty() || !write_whole(deadline.partial(), out, w, h, rgb, error)) {
        std::fprintf(stderr, "tolven-cli: %s\n",
                     error.empty() ? "cannot scale the picture" : error.c_str());
        return 1;
    }
    return 0;
}

} // namespace tolven::cli
