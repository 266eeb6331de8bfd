// The frame's life around a doll: full screen, minimising, scrolling keys, the open service's
// request for the doll on show, the uninstaller and the crash log.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "model/doll.h"
#include "render/palette.h"
#include "shell/crash_log.h"
#include "shell/local_server.h"
#include "shell/menu_table.h"
#include "shell/opening.h"
#include "shell/qt_host.h"
#include "shell/settings_store.h"
#include "shell/shell_state.h"
#include "shell/uninstall.h"
#include "shell/view_widget.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

namespace fs = std::filesystem;
using tolven::test::ScratchDir;
using enum Command;

TEST_F(FrameTest, FullScreenHidesTheBarsAndComesBack) {
    ScratchDir dir;
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(write_script_doll(dir)));
    ASSERT_TRUE(f.toolbar()->isVisible());
    QTest::keyClick(f.view(), Qt::Key_F, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(shell.full_screen);
    EXPECT_FALSE(f.toolbar()->isVisible());
    EXPECT_FALSE(f.action(kToolbar)->isEnabled());
    // The small playfield is centred on the screen, the rest shows the border colour.
    QPoint o = f.view()->origin();
    EXPECT_EQ(o.x(), (f.view()->viewport()->width() - 64) / 2);
    Rgbx border = border_color(stage());
    EXPECT_EQ(view_pixels().pixel(0, 0) & 0xFFFFFF, qRgb(border.r, border.g, border.b) & 0xFFFFFF);
    f.command(kFullScreen);
    settle();
    EXPECT_FALSE(shell.full_screen);
    EXPECT_TRUE(f.toolbar()->isVisible());
    EXPECT_TRUE(f.action(kToolbar)->isEnabled());
    EXPECT_FALSE(f.statusBar()->isVisible()); // its setting is off
}

TEST_F(FrameTest, FrameGrowsNoLargerThanTheZoomedPlayfield) {
    std::vector<RealDoll> dolls = real_dolls();
    TOLVEN_SKIP_WITHOUT_DOLLS(dolls);
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_cmdline({dolls[0].archive})); // 500 x 277
    settle();
    QSize chrome = f.size() - f.view()->size();
    EXPECT_EQ(f.maximumSize(), QSize(std::max(500 + chrome.width(), f.minimumSizeHint().width()),
                                     277 + chrome.height()));
    EXPECT_EQ(f.view()->viewport()->size(), QSize(500, 277));
    f.command(kZoomOut); // 75 %: 207.75 window pixels, the last one shown too
    settle();
    EXPECT_EQ(f.maximumHeight(), (277 * 3 + 3) / 4 + chrome.height());
    f.command(kFullScreen);
    EXPECT_EQ(f.maximumHeight(), QWIDGETSIZE_MAX);
    f.command(kFullScreen);
    settle();
    EXPECT_EQ(f.maximumHeight(), (277 * 3 + 3) / 4 + chrome.height());
}

TEST_F(FrameTest, SpaceMinimisesAndRestores) {
    Frame& f = make_frame();
    QTest::keyClick(f.view(), Qt::Key_Space);
    settle();
    EXPECT_TRUE(f.isMinimized());
    f.command(kMinimize);
    settle();
    EXPECT_FALSE(f.isMinimized());
}

TEST_F(FrameTest, ArrowAndPageKeysScrollTheZoomedView) {
    ScratchDir dir;
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(write_script_doll(dir)));
    while (stage().view.zoom < 64) f.command(kZoomIn);
    settle();
    ASSERT_GT(f.view()->content_size().width(), f.view()->viewport()->width());
    f.view()->scroll_to(0, 0); // zooming in kept the middle in place
    QTest::keyClick(f.view(), Qt::Key_Right);
    // One line, as far as the bar's range allows.
    EXPECT_EQ(stage().view.scroll_x, std::min(f.view()->horizontalScrollBar()->singleStep(),
                                              f.view()->horizontalScrollBar()->maximum()));
    EXPECT_EQ(stage().view.scroll_image_x, stage().view.scroll_x * 4 / 64);
    QTest::keyClick(f.view(), Qt::Key_PageDown);
    EXPECT_GT(stage().view.scroll_y, 0);
    QTest::keyClick(f.view(), Qt::Key_Left);
    QTest::keyClick(f.view(), Qt::Key_PageUp);
    EXPECT_EQ(stage().view.scroll_x, 0);
    EXPECT_EQ(stage().view.scroll_y, 0);
}

TEST_F(FrameTest, OpenRequestForTheDollOnShowOnlyRaisesTheFrame) {
    std::vector<RealDoll> dolls = real_dolls();
    TOLVEN_SKIP_WITHOUT_DOLLS(dolls);
    Frame& f = make_frame();
    open_service_request(f, dolls[0].archive);
    settle();
    ASSERT_TRUE(shell.doll_loaded);
    shell.recent.clear();
    open_service_request(f, dolls[0].archive);
    settle();
    EXPECT_TRUE(shell.recent.empty()); // not opened again
    open_service_request(f, dolls[1].archive);
    settle();
    EXPECT_EQ(shell.recent.size(), 1u);
}

class UninstallTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The settings file as a viewer leaves it at exit.
        shell.recent = {"/a.lzh *.cnf"};
        ASSERT_TRUE(settings_save(shell));
        file = settings_file_path();
    }
    // Runs the uninstaller on another thread while this one serves the viewer's socket.
    int run(const std::string& service) {
        int code = -1;
        bool done = false;
        std::thread t([&] {
            code = run_uninstaller(*viewer, service);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        t.join();
        return code;
    }
    ScratchDir dir;
    std::string file;
};

TEST_F(UninstallTest, WithoutAViewerRemovesTheSettingsAndEndsWithOne) {
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(run(dir.path + "/nobody"), 1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(fs::path(file).parent_path())); // its folder, left empty
    EXPECT_TRUE(boxes.empty());                             // nothing to ask
}

TEST_F(UninstallTest, AnsweredNoWhileAViewerRunsDeletesNothing) {
    bool closed = false;
    LocalServer other([](const std::string&) {}, [&closed] { closed = true; });
    std::string name = dir.path + "/svc";
    ASSERT_TRUE(other.start(name));
    answers.message_box_answer = [this](const std::string& text, int32_t kind) {
        boxes.push_back({text, kind});
        return false;
    };
    EXPECT_EQ(run(name), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, kBoxQuestion);
    // In the language of the interface (English in the fixture).
    EXPECT_EQ(boxes[0].text.rfind("TOLVEN is running.", 0), 0u) << boxes[0].text;
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(closed);
}

TEST_F(UninstallTest, AnsweredYesClosesTheViewerFirst) {
    std::string name = dir.path + "/svc";
    std::unique_ptr<LocalServer> other;
    // The other closes on the request: its service goes with it.
    other = std::make_unique<LocalServer>([](const std::string&) {}, [&other] { other->stop(); });
    ASSERT_TRUE(other->start(name));
    EXPECT_EQ(run(name), 1);
    EXPECT_FALSE(other->listening());
    EXPECT_FALSE(fs::exists(file));
}

TEST(CrashLogTest, TheNameHoldsTheTimeAndTheProcess) {
    struct Case {
        int64_t t;
        long pid;
        const char* name;
    } cases[] = {
        {0, 1, "crash-19700101-000000-1.log"},
        {946684799, 4242, "crash-19991231-235959-4242.log"},
        {1709210096, 77, "crash-20240229-123456-77.log"}, // a leap day
        {1797621207, 2147483647, "crash-20261218-191327-2147483647.log"},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_STREQ(crash_log_name(c.t, c.pid, out), c.name);
    }
}

// Runs crash_log_install and a SIGSEGV in a child with XDG_STATE_HOME=`state`, after
// `before` has run in the parent with the child's number; returns the child's wait status.
int crash_child(const std::string& state, const std::function<void(pid_t)>& before = {}) {
    int go[2];
    if (pipe(go) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(go[1]);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        static CrashLog log;
        crash_log_install(log);
        char b;
        [[maybe_unused]] ssize_t n = read(go[0], &b, 1);
        raise(SIGSEGV);
        _exit(0); // not reached: the signal ends the child
    }
    close(go[0]);
    if (before) before(pid);
    [[maybe_unused]] ssize_t n = write(go[1], "x", 1);
    close(go[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::vector<std::string> logs_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CrashLogTest, FatalSignalWritesTheFramesIntoTheStateFolderOnly) {
    ScratchDir state;
    fs::path exe = fs::read_symlink("/proc/self/exe");
    std::string beside = exe.parent_path().string() + "/test_shell.LOG";
    fs::remove(beside);
    int status = crash_child(state.path);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::vector<std::string> logs = logs_in(state.path + "/tolven");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("crash-", 0), 0u) << logs[0];
    std::ifstream in(state.path + "/tolven/" + logs[0]);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("signal = 11\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("test_shell+"), std::string::npos) << text.str();
    EXPECT_FALSE(fs::exists(beside)) << "nothing beside the program";
    struct stat st {};
    ASSERT_EQ(stat((state.path + "/tolven").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CrashLogTest, APlantedLinkIsNeverFollowed) {
    ScratchDir state, victim;
    const std::string target = victim.path + "/precious";
    std::ofstream(target) << "keep";
    // Links under every name the crash could take in the next seconds.
    fs::create_directories(state.path + "/tolven");
    chmod((state.path + "/tolven").c_str(), 0700);
    int status = crash_child(state.path, [&](pid_t pid) {
        for (int64_t t = time(nullptr) - 1; t < time(nullptr) + 10; ++t) {
            char name[64];
            fs::create_symlink(target, state.path + "/tolven/" + crash_log_name(t, pid, name));
        }
    });
    EXPECT_TRUE(WIFSIGNALED(status));
    std::ifstream in(target);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "keep");
    // A state folder that is itself a link is not used at all.
    ScratchDir linked;
    fs::create_directory_symlink(victim.path, linked.path + "/tolven");
    crash_child(linked.path);
    EXPECT_EQ(logs_in(victim.path), std::vector<std::string>{"precious"});
}

TEST(CrashLogTest, TheLastTenAreKept) {
    ScratchDir state;
    const std::string folder = state.path + "/tolven";
    fs::create_directories(folder);
    chmod(folder.c_str(), 0700);
    std::vector<std::string> old;
    for (int i = 0; i < 12; ++i) {
        char name[64];
        old.push_back(crash_log_name(1000000000 + i, 5, name));
        std::ofstream(folder + "/" + old.back()) << "old";
    }
    std::ofstream(folder + "/notes.txt") << "not a log";
    crash_child(state.path);
    std::vector<std::string> logs = logs_in(folder);
    // The nine newest old logs, the new one, and the file that is not a log.
    ASSERT_EQ(logs.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(logs.begin(), logs.begin() + 9),
              std::vector<std::string>(old.begin() + 3, old.end()));
    EXPECT_EQ(logs[9].rfind("crash-2", 0), 0u) << "the new one";
    EXPECT_EQ(logs[10], "notes.txt");
}

} // namespace
} // namespace tolven::shell::test

namespace tolven::shell::test {
namespace {

// Dragging empty space pans the zoomed view; the wheel scrolls it; Ctrl and the wheel zoom.
TEST_F(FrameTest, PanningAndTheWheelScrollTheView) {
    ScratchDir dir;
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(write_script_doll(dir)));
    while (stage().view.zoom < 64) f.command(kZoomIn);
    settle();
    f.view()->scroll_to(0, 0);
    QWidget* vp = f.view()->viewport();
    // (700, 500) is empty playfield at 1600 %: the grabbed point follows the pointer.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(700, 500));
    QTest::mouseMove(vp, QPoint(600, 450));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(600, 450));
    settle();
    EXPECT_GT(stage().view.scroll_x, 0);
    EXPECT_GT(stage().view.scroll_y, 0);
    EXPECT_EQ(f.view()->horizontalScrollBar()->value(), stage().view.scroll_x);
    EXPECT_EQ(f.view()->verticalScrollBar()->value(), stage().view.scroll_y);
    // One notch up scrolls up (the pan went to the bottom).
    int32_t y = stage().view.scroll_y;
    QWheelEvent up(QPointF(10, 10), vp->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &up);
    settle();
    EXPECT_LT(stage().view.scroll_y, y);
    EXPECT_EQ(f.view()->verticalScrollBar()->value(), stage().view.scroll_y);
    // Ctrl and a notch up from 1600 % cannot zoom in; a notch down zooms out.
    QWheelEvent out(QPointF(10, 10), vp->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &out);
    settle();
    EXPECT_EQ(stage().view.zoom, 32u);
    EXPECT_TRUE(f.action(kZoomIn)->isEnabled());
}

} // namespace
} // namespace tolven::shell::test
