// The frame's life around a doll: full screen, minimising, scrolling keys, the open service's
// request for the doll on show, the uninstaller and the crash log.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "model/doll.h"
#include "render/palette.h"
#include "shell/crash_log.h"
#include "shell/local_server.h"
#include "shell/menu_table.h"
#include "shell/opening.h"
#include "shell/qt_host.h"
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
    f.command(kZoomOut); // 75 %
    settle();
    EXPECT_EQ(f.maximumHeight(), 277 * 3 / 4 + chrome.height());
    f.command(kFullScreen);
    EXPECT_EQ(f.maximumHeight(), QWIDGETSIZE_MAX);
    f.command(kFullScreen);
    settle();
    EXPECT_EQ(f.maximumHeight(), 277 * 3 / 4 + chrome.height());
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
    dde_open(f, dolls[0].archive);
    settle();
    ASSERT_TRUE(shell.doll_loaded);
    shell.recent.clear();
    dde_open(f, dolls[0].archive);
    settle();
    EXPECT_TRUE(shell.recent.empty()); // not opened again
    dde_open(f, dolls[1].archive);
    settle();
    EXPECT_EQ(shell.recent.size(), 1u);
}

class UninstallTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(dir.path));
        QSettings s("Quillex", "TOLVEN");
        s.setValue("Settings/toolbar", 1);
        s.setValue("Recent File List/File1", "/a.lzh *.cnf");
        s.sync();
        file = s.fileName().toStdString();
    }
    // Runs the uninstaller on another thread while this one serves the viewer's socket.
    int run(const std::string& service) {
        int code = -1;
        bool done = false;
        std::thread t([&] {
            code = run_uninstaller(service);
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
    EXPECT_TRUE(boxes.empty()); // nothing to ask
}

TEST_F(UninstallTest, AnsweredNoWhileAViewerRunsDeletesNothing) {
    bool closed = false;
    LocalServer viewer([](const std::string&) {}, [&closed] { closed = true; });
    std::string name = dir.path + "/svc";
    ASSERT_TRUE(viewer.start(name));
    message_box_answer = [this](const std::string& text, int32_t kind) {
        boxes.push_back({text, kind});
        return false;
    };
    EXPECT_EQ(run(name), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, kBoxQuestion);
    EXPECT_EQ(boxes[0].text.rfind("TOLVENが動作中です。", 0), 0u);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(closed);
}

TEST_F(UninstallTest, AnsweredYesClosesTheViewerFirst) {
    std::string name = dir.path + "/svc";
    std::unique_ptr<LocalServer> viewer;
    // The viewer closes on the request: its service goes with it.
    viewer =
        std::make_unique<LocalServer>([](const std::string&) {}, [&viewer] { viewer->stop(); });
    ASSERT_TRUE(viewer->start(name));
    EXPECT_EQ(run(name), 1);
    EXPECT_FALSE(viewer->listening());
    EXPECT_FALSE(fs::exists(file));
}

TEST(CrashLogTest, LogPathReplacesTheExtension) {
    EXPECT_EQ(log_path_for("/usr/bin/tolven"), "/usr/bin/tolven.LOG");
    EXPECT_EQ(log_path_for("/opt/t/TOLVEN.EXE"), "/opt/t/TOLVEN.LOG");
    EXPECT_EQ(log_path_for("/a.b/tolven"), "/a.b/tolven.LOG");
}

TEST(CrashLogTest, FatalSignalWritesTheFramesAndEndsTheProcess) {
    fs::path exe = fs::read_symlink("/proc/self/exe");
    if (access(exe.parent_path().c_str(), W_OK) != 0) GTEST_SKIP() << "build folder read-only";
    std::string log = log_path_for(exe.string());
    fs::remove(log);
    pid_t pid = fork();
    if (pid == 0) {
        crash_log_install();
        raise(SIGSEGV);
        _exit(0); // not reached: the signal ends the child
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(log);
    EXPECT_NE(text.str().find("signal = 11\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("test_shell+"), std::string::npos) << text.str();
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
