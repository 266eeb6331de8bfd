// The viewer's speed: wall time from starting the program to its first painted frame for each
// artist's doll under Xvfb (beside tolven-cli rendering the same doll without a window, and
// beside a bare Qt window painting an image of the doll's size: this program started again
// as `bench_shell --bare-window W H`), the time to repaint the whole view at 100 %, 400 % and
// 1600 % on Qt's offscreen platform, and the viewer's processor share (from its own user and
// system time) while a doll's timers change nothing and while one 32 x 32 object moves every
// 20 ms.
#include <benchmark/benchmark.h>

#if defined(TOLVEN_VIEWER)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// ---- the viewer's processor share while a doll plays on its own

// A doll of one 32 x 32 cel whose script does `script` (alarm lines), written into a folder of
// the system's temporary folder; the configuration's path, empty when it cannot be written.
std::string timer_doll(const std::string& name, const std::string& script) {
    std::string dir = (fs::temp_directory_path() / ("tolven-bench-shell-" + name)).string();
    fs::create_directories(dir);
    auto put = [&dir](const char* file, const std::string& bytes) {
        FILE* f = std::fopen((dir + "/" + file).c_str(), "wb");
        if (!f) return false;
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    };
    std::string kcf = std::string("KiSS\x10\x18\0\0\x10\0\x01\0", 12) + std::string(20, '\0');
    kcf += std::string("\xff\xff\xff\xc8\x1e\x1e", 6) + std::string(14 * 3, '\0');
    std::string cel =
        std::string("KiSS\x20\x08\0\0\x20\0\x20\0\0\0\0\0", 16) + std::string(16, '\0');
    cel += std::string(32 * 32, '\x01');
    std::string cnf = "(448,320)\n%p.kcf\n#1 a.cel\n$0 100,100\n;@EventHandler\n" + script;
    if (!put("p.kcf", kcf) || !put("a.cel", cel) || !put("t.cnf", cnf)) return {};
    return dir + "/t.cnf";
}

// User plus system time of a process in clock ticks, from /proc; -1 when it is gone.
long process_ticks(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) !=
        2)
        return -1;
    return utime + stime;
}

// The viewer playing the doll under Xvfb: its processor share (its own user and system
// time over the wall time, in percent of one core) over 5 s, after 1 s to settle.
void cpu_share(benchmark::State& state, std::string name, std::string script) {
    if (xvfb().display.empty()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    std::string cnf = timer_doll(name, script);
    if (cnf.empty()) {
        state.SkipWithError("the doll could not be written");
        return;
    }
    const long hz = sysconf(_SC_CLK_TCK);
    double share = 0;
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            setenv("DISPLAY", xvfb().display.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            execl(TOLVEN_VIEWER, TOLVEN_VIEWER, cnf.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(1000000);
        long t0 = process_ticks(pid);
        uint64_t w0 = monotonic_ns();
        usleep(5000000);
        long t1 = process_ticks(pid);
        uint64_t w1 = monotonic_ns();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (t0 < 0 || t1 < 0) {
            state.SkipWithError("the viewer ended early");
            return;
        }
        share = 100.0 * double(t1 - t0) / double(hz) / (double(w1 - w0) / 1e9);
        state.SetIterationTime(double(w1 - w0) / 1e9);
    }
    state.counters["cpu_percent"] = share;
    fs::remove_all(fs::path(cnf).parent_path());
}

// ---- the peer of the first paint: a bare Qt window painting an image of the same size

// Started as `bench_shell --bare-window W H` with TOLVEN_BENCH_T0 set: a window whose only
// content is a W x H image, printing the time from T0 to its first paint and ending.
class BareWindow : public QWidget {
  public:
    BareWindow(int w, int h, uint64_t t0) : image_(w, h, QImage::Format_RGB888), t0_(t0) {
        image_.fill(Qt::white);
        setFixedSize(w, h);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, image_);
        p.end();
        if (done_) return;
        done_ = true;
        std::fprintf(stderr, "first paint: %.3f ms\n", double(monotonic_ns() - t0_) / 1e6);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

  private:
    QImage image_;
    uint64_t t0_;
    bool done_ = false;
};

int bare_window_main(int argc, char** argv) {
    const char* t0 = std::getenv("TOLVEN_BENCH_T0");
    QApplication app(argc, argv);
    BareWindow w(std::atoi(argv[2]), std::atoi(argv[3]), t0 ? std::strtoull(t0, nullptr, 10) : 0);
    w.show();
    return app.exec();
}

// The bare window's time to its first paint for a picture of the doll's size (read from the
// PNG tolven-cli renders of it).
void bare_first_paint(benchmark::State& state, std::string archive) {
    if (xvfb().display.empty()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    std::string png = fs::temp_directory_path().string() + "/bench_shell_size.png";
    std::string render =
        "'" TOLVEN_CLI "' render '" + archive + "' -o '" + png + "' >/dev/null 2>&1";
    uint8_t head[24] = {};
    FILE* f = std::system(render.c_str()) == 0 ? std::fopen(png.c_str(), "rb") : nullptr;
    if (!f || std::fread(head, 1, sizeof head, f) != sizeof head) {
        if (f) std::fclose(f);
        state.SkipWithError("the doll's size could not be told");
        return;
    }
    std::fclose(f);
    fs::remove(png);
    auto be32 = [&head](int at) {
        return (uint32_t(head[at]) << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) |
               head[at + 3];
    };
    const uint32_t w = be32(16), h = be32(20);
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        state.SkipWithError("no path to this program");
        return;
    }
    self[n] = 0;
    for (auto _ : state) {
        std::string cmd = "DISPLAY=" + xvfb().display +
                          " QT_QPA_PLATFORM=xcb TOLVEN_BENCH_T0=" + std::to_string(monotonic_ns()) +
                          " '" + self + "' --bare-window " + std::to_string(w) + " " +
                          std::to_string(h);
        std::string err = run_stderr(cmd);
        size_t at = err.find("first paint: ");
        if (at == std::string::npos) {
            state.SkipWithError(("no first paint: " + err).c_str());
            return;
        }
        state.SetIterationTime(std::atof(err.c_str() + at + 13) / 1000.0);
    }
    state.counters["width"] = w;
    state.counters["height"] = h;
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
        benchmark::RegisterBenchmark(("first_paint_bare_qt_window/" + std::string(name)).c_str(),
                                     bare_first_paint, archive)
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
    benchmark::RegisterBenchmark("cpu_share/timers_changing_nothing", cpu_share, "idle",
                                 ";@begin() timer(1,10)\n;@alarm(1) timer(1,10)\n")
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("cpu_share/object_32x32_moving_every_20ms", cpu_share, "move",
                                 ";@begin() timer(1,20)\n;@alarm(1) move(#1,1,0) timer(2,20)\n"
                                 ";@alarm(2) move(#1,-1,0) timer(1,20)\n")
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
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

int main(int argc, char** argv) {
#if defined(TOLVEN_VIEWER)
    if (argc == 4 && std::strcmp(argv[1], "--bare-window") == 0)
        return bare_window_main(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
