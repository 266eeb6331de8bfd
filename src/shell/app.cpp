#include "shell/app.h"

#include <time.h>

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fkiss/runtime.h"
#include "model/doll.h"
#include "platform/exit_signals.h"
#include "platform/temp_sweep.h"
#include "platform/tempdir.h"
#include "play/stage.h"
#include "shell/cmdline.h"
#include "shell/crash_log.h"
#include "shell/early_options.h"
#include "shell/exit_on_signal.h"
#include "shell/frame.h"
#include "shell/idle_turn.h"
#include "shell/message_window.h"
#include "shell/opening.h"
#include "shell/qt_translations.h"
#include "shell/settings_store.h"
#include "shell/shell_state.h"
#include "shell/uninstall.h"
#include "shell/view_widget.h"
#include "shell/viewer.h"

namespace tolven::shell {

namespace {

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

// Measuring and screenshots: with TOLVEN_BENCH_T0 (monotonic nanoseconds of the process's
// start as the caller took it) the time to the first painted doll is printed and the program
// ends; with TOLVEN_SCREENSHOT=FILE the screen is saved to FILE after the first paint.
void install_first_paint_probe(Frame& f) {
    const char* t0 = std::getenv("TOLVEN_BENCH_T0");
    const char* shot = std::getenv("TOLVEN_SCREENSHOT");
    if (!t0 && !shot) return;
    uint64_t start = t0 ? std::strtoull(t0, nullptr, 10) : 0;
    std::string file = shot ? shot : "";
    auto done = std::make_shared<bool>(false);
    f.view()->painted = [&f, start, file, done] {
        if (*done || !f.stage().offscreen.first_row) return;
        *done = true;
        if (start) {
            double ms = double(monotonic_ns() - start) / 1e6;
            std::fprintf(stderr, "first paint: %.3f ms\n", ms);
            std::fflush(stderr);
        }
        if (file.empty()) {
            QTimer::singleShot(0, [] { QApplication::exit(0); });
            return;
        }
        QTimer::singleShot(700, [&f, file] {
            // The window as it shows on the screen (menu bar, toolbar, view).
            QScreen* s = f.screen();
            QRect r = f.frameGeometry();
            QPixmap pm = s ? s->grabWindow(0, r.x(), r.y(), r.width(), r.height()) : QPixmap();
            if (pm.isNull() || pm.width() < 2) pm = f.grab();
            pm.save(QString::fromStdString(file));
            QApplication::exit(0);
        });
    };
}

} // namespace

bool english_from_locale() {
    return QLocale::system().language() != QLocale::Japanese;
}

uint32_t display_scale_for(double logical_dpi) {
    uint32_t q = logical_dpi > 0 ? static_cast<uint32_t>(logical_dpi) / 96u : 0u;
    uint32_t s = 1;
    while (s < 16 && s < q) s *= 2;
    return s;
}

namespace {

// The viewer's run after the application object exists, with the switches read before it:
// the crash log, the sweep, the frame with the command line's locations, the open service, the idle
// turn, the command line's doll (queued, so that it loads inside the event loop), the loop, and
// after an exit signal the shutdown of File > Exit. The exit code.
int run_viewer(Viewer& viewer, QApplication& app, const std::vector<std::string>& args,
               const Switches& sw, bool uninstall) {
    ShellState& shell = viewer.state;
    crash_log_install(viewer.crash_log);
    // Folders of earlier runs that were killed before they could remove theirs.
    temp_sweep_stale();
    if (QScreen* s = QGuiApplication::primaryScreen())
        shell.display_scale = display_scale_for(s->logicalDotsPerInchY());

    if (sw.english_set) shell.english_ui = sw.english;
    install_qt_translations(shell.english_ui);
    if (uninstall) return run_uninstaller(viewer);

    Frame& frame = viewer.make_frame();
    Stage& st = frame.stage();
    st.doll.debug = sw.debug;
    fkiss_seed_random(st.runtime, static_cast<uint32_t>(time(nullptr)));
    Switches again;
    read_cmdline(args, st.doll, shell, again);
    // The last folder comes back only when the command line named nothing to open.
    last_dir_restore(shell, st.doll.locations.empty());
    install_first_paint_probe(frame);
    exit_on_signal_install(viewer);
    frame.show();
    frame.start_open_service();
    idle_turn_install(viewer);
    if (!shell.cnf_name.empty()) {
        // From inside the loop: while its boxes are up, signals, the open service and
        // repaints are served.
        QTimer::singleShot(0, &frame, [&frame] {
            frame.view()->setFocus();
            open_cmdline(frame);
        });
    }
    const int code = app.exec();
    if (viewer.shut_down_after_loop && viewer.frame) viewer.frame->shut_down();
    return code;
}

} // namespace

int tolven_main(int argc, char** argv) {
    // From here on a signal waits in its pipe for the event loop (see exit_on_signal_install).
    exit_signals_install();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (int status = early_option(args, stdout); status >= 0) return status;
    // The switches decide the language of the frame's menus (and whether it is made at all):
    // a first reading for them alone, into a doll that goes away; the frame's stage reads the
    // locations afterwards. A switch that means nothing ends the run before any window.
    Switches sw;
    bool uninstall = false;
    if (!is_message_window_command_line(args)) {
        Doll scratch;
        ShellState unused;
        uninstall = read_cmdline(args, scratch, unused, sw) == CmdlineResult::kEnd;
        if (!sw.unknown.empty()) {
            std::fprintf(stderr, "tolven: unknown option %s (tolven --help lists them)\n",
                         sw.unknown.c_str());
            return 2;
        }
        for (const std::string& m : sw.missing)
            std::fprintf(stderr, "tolven: %s: no such file or folder\n", m.c_str());
    }
    if (std::string line = missing_display_line(); !line.empty()) {
        std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    std::unique_ptr<QApplication> made;
    struct Make {
        int& argc;
        char** argv;
        std::unique_ptr<QApplication>& out;
    } make{argc, argv, made};
    guard_platform_start(
        [](void* u) {
            auto* m = static_cast<Make*>(u);
            m->out = std::make_unique<QApplication>(m->argc, m->argv);
        },
        &make);
    QApplication& app = *made;
    app.setApplicationName("TOLVEN");
    app.setOrganizationName("Quillex");
    // The launcher and the icon installed with the program.
    QGuiApplication::setDesktopFileName("tolven");
    QApplication::setWindowIcon(QIcon::fromTheme("tolven"));
    if (is_message_window_command_line(args)) {
        install_qt_translations(english_from_locale());
        return message_window_main(app, english_from_locale());
    }

    int code = 0;
    int sig = 0;
    {
        Viewer viewer(english_from_locale());
        code = run_viewer(viewer, app, args, sw, uninstall);
        sig = viewer.exit_signal;
    }
    if (sig) {
        // Shut down as after File > Exit; then say how the run ended, as the signal would have.
        private_temp_dir_remove();
        exit_by_signal(sig);
    }
    return code;
}

} // namespace tolven::shell
