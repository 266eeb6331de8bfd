// The viewer's speed: wall time from starting the program to its first painted frame for each
// artist's doll under Xvfb (beside tolven-cli rendering the same doll without a window), and
// the time to repaint the whole view at 100 %, 400 % and 1600 % on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#if defined(TOLVEN_VIEWER)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/doll.h"
#include "model/dollfile.h"
#include "play/stage.h"
#include "render/view_state.h"
#include "shell/cmdline.h"
#include "shell/frame.h"
#include "shell/menu_table.h"
#include "shell/opening.h"
#include "shell/qt_host.h"
#include "shell/shell_state.h"
#include "shell/view_widget.h"
#include "shell/viewer.h"

namespace fs = std::filesystem;
using namespace tolven;

namespace {

const char* const kDolls[] = {"boredom", "hatter", "kisryoko", "lucca1r", "sk_kimux", "washua"};

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

// An Xvfb server of our own for the start-up runs; its display name, empty when none.
struct Xvfb {
    pid_t pid = -1;
    std::string display;
    Xvfb() {
        for (int n = 71; n < 90 && display.empty(); ++n) {
            std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(sock)) continue;
            pid = fork();
            if (pid == 0) {
                std::string d = ":" + std::to_string(n);
                int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                       "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 100 && !fs::exists(sock); ++i) usleep(20000);
            if (fs::exists(sock))
                display = ":" + std::to_string(n);
            else
                stop();
        }
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~Xvfb() { stop(); }
};

Xvfb& xvfb() {
    static Xvfb x;
    return x;
}

// Runs a command and returns its standard error's text.
std::string run_stderr(const std::string& cmd) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1 >/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

// Start of the program to its first painted doll, as the program measures it from the
// moment taken here just before it is started.
void first_paint(benchmark::State& state, std::string archive) {
    if (xvfb().display.empty()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    for (auto _ : state) {
        std::string cmd = "DISPLAY=" + xvfb().display +
                          " QT_QPA_PLATFORM=xcb TOLVEN_BENCH_T0=" + std::to_string(monotonic_ns()) +
                          " '" TOLVEN_VIEWER "' '" + archive + "'";
        std::string err = run_stderr(cmd);
        size_t at = err.find("first paint: ");
        if (at == std::string::npos) {
            state.SkipWithError(("no first paint: " + err).c_str());
            return;
        }
        state.SetIterationTime(std::atof(err.c_str() + at + 13) / 1000.0);
    }
}

// The peer: the command-line tool opening and rendering the same doll into a PNG, no window.
void cli_render(benchmark::State& state, std::string archive) {
    std::string out = fs::temp_directory_path().string() + "/bench_shell_render.png";
    for (auto _ : state) {
        std::string cmd =
            "'" TOLVEN_CLI "' render '" + archive + "' -o '" + out + "' >/dev/null 2>&1";
        uint64_t t0 = monotonic_ns();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("tolven-cli render failed");
            return;
        }
        state.SetIterationTime(double(monotonic_ns() - t0) / 1e9);
    }
    fs::remove(out);
}

QApplication& offscreen_app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_shell";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *a;
}

// Every box answered OK, the first configuration taken.
struct BenchAnswers : shell::Answers {
    std::optional<bool> message_box(const std::string&, int32_t) override { return true; }
    std::optional<int> choose_cnf(const std::vector<std::string>&) override { return 1; }
};

// Repainting the whole view at a zoom, painted at once as an exposure would.
void repaint_view(benchmark::State& state, std::string archive, uint32_t zoom) {
    offscreen_app();
    shell::Viewer viewer;
    viewer.answers = std::make_unique<BenchAnswers>();
    shell::Frame* frame = &viewer.make_frame();
    frame->show();
    Stage& st = frame->stage();
    shell::Switches sw;
    shell::read_cmdline({archive}, st.doll, viewer.state, sw);
    shell::open_cmdline(*frame);
    while (st.view.zoom < zoom) {
        uint32_t before = st.view.zoom;
        frame->command(shell::Command::kZoomIn);
        if (st.view.zoom == before) break;
    }
    QApplication::processEvents();
    QWidget* vp = frame->view()->viewport();
    for (auto _ : state) vp->repaint();
    state.counters["pixels"] = double(vp->width()) * vp->height();
    frame->close();
    viewer.frame.reset();
}

bool register_all() {
    for (const char* name : kDolls) {
        std::string archive = std::string(TOLVEN_DOLLS_DIR) + "/" + name + ".lzh";
        if (!fs::exists(archive)) continue;
        benchmark::RegisterBenchmark(("first_paint/" + std::string(name)).c_str(), first_paint,
                                     archive)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("cli_render/" + std::string(name)).c_str(), cli_render,
                                     archive)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        for (uint32_t z : {4u, 16u, 64u})
            benchmark::RegisterBenchmark(
                ("repaint/" + std::string(name) + "/" + std::to_string(z * 25) + "%").c_str(),
                repaint_view, archive, z)
                ->Unit(benchmark::kMicrosecond);
    }
    return true;
}

const bool registered = register_all();

} // namespace

#else

// Without Qt 6 there is no viewer to measure.
static void viewer_not_built(benchmark::State& state) {
    for (auto _ : state) state.SkipWithError("the viewer was not built (Qt 6 missing)");
}
BENCHMARK(viewer_not_built);

#endif

BENCHMARK_MAIN();
