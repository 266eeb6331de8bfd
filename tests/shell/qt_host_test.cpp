// The Qt host of the frame's stage and the pointer bridge: what the core asks of the window
// arrives there, and Qt's mouse events become the core's pointer events.
#include <QEventLoop>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "shell/pointer_bridge.h"
#include "shell/qt_host.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

using tolven::test::ScratchDir;

void run_loop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(FrameTest, TheStagesHostIsTheFramesQtHost) {
    Frame& f = make_frame();
    auto* host = dynamic_cast<QtHost*>(stage().host);
    ASSERT_NE(host, nullptr);
    // The status bar shows what the core puts there.
    host->show_status("#3:(10,20) 0 / 0");
    EXPECT_EQ(f.statusBar()->currentMessage().toStdString(), "#3:(10,20) 0 / 0");
    // What the core tells the user and asks go to the test's answer as boxes of their kind.
    host->tell_user("hello", kBoxWarning);
    EXPECT_TRUE(host->ask_user("sure?"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "hello");
    EXPECT_EQ(boxes[0].kind, kBoxWarning);
    EXPECT_EQ(boxes[1].text, "sure?");
    EXPECT_EQ(boxes[1].kind, kBoxQuestion);
    // The window follows zooming and fitting itself; there is no mascot.
    EXPECT_TRUE(host->zoom_changed());
    EXPECT_TRUE(host->fit_frame(100, 80));
    EXPECT_FALSE(host->tell_mascot("hi"));
    // The clock runs forward.
    const uint32_t t0 = host->clock_ms();
    run_loop(20);
    EXPECT_GE(host->clock_ms() - t0, 15u);
}

TEST_F(FrameTest, TheHostsTimerFiresTheLastArmedCallOnce) {
    make_frame();
    Host& host = *stage().host;
    int first = 0, second = 0, again = 0;
    host.timer_arm(10, [&first] { ++first; });
    host.timer_arm(10, [&second] { ++second; }); // re-arming replaces the call
    run_loop(60);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // A call may arm the timer again from inside itself.
    std::function<void()> step = [&] {
        if (++again < 3) host.timer_arm(5, step);
    };
    host.timer_arm(5, step);
    run_loop(100);
    EXPECT_EQ(again, 3);
    // Cancelled: nothing.
    int cancelled = 0;
    host.timer_arm(10, [&cancelled] { ++cancelled; });
    host.timer_cancel();
    run_loop(40);
    EXPECT_EQ(cancelled, 0);
}

TEST(PointerBridgeTest, MouseEventsBecomeTheCoresPointerEvents) {
    app();
    struct Case {
        const char* name;
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held; // after the event
        Qt::KeyboardModifiers mods;
        PointerButton want_button;
        bool left_held, shift, control;
    };
    const Case cases[] = {
        {"left press", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
         PointerButton::kLeft, true, false, false},
        {"left press with Shift", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
         Qt::ShiftModifier, PointerButton::kLeft, true, true, false},
        {"move with nothing held", QEvent::MouseMove, Qt::NoButton, Qt::NoButton,
         Qt::ControlModifier, PointerButton::kLeft, false, false, true},
        {"right press", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::NoModifier,
         PointerButton::kRight, false, false, false},
        {"right release, left held", QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton,
         Qt::ShiftModifier | Qt::ControlModifier, PointerButton::kRight, true, true, true},
        {"left release", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
         PointerButton::kLeft, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMouseEvent e(c.type, QPointF(5, 6), QPointF(5, 6), c.button, c.held, c.mods);
        PointerEvent p = pointer_event(e, QPoint(30, 40));
        EXPECT_EQ(p.x, 30);
        EXPECT_EQ(p.y, 40);
        EXPECT_EQ(p.button, c.want_button);
        EXPECT_EQ(p.left_held, c.left_held);
        EXPECT_EQ(p.shift, c.shift);
        EXPECT_EQ(p.control, c.control);
    }
}

} // namespace
} // namespace tolven::shell::test
