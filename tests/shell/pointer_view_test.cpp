// The pointer on the real view: QTest mouse and wheel events at 100 % and 200 % zoom move the
// doll exactly as the core's handlers do with the same client points, fixed objects need
// repeated pulls, Shift drags a body with what sits on it, empty space pans, the right-click
// popup shows the comments, Escape cancels, the Edit menu undoes and redoes, and the wheels
// scroll and zoom.
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <sstream>
#include <string>
#include <vector>

#include "model/doll.h"
#include "play/pointer.h"
#include "play/scroll.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "shell/view_widget.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

using tolven::test::Bytes;
using tolven::test::ScratchDir;
using enum Command;

// The play doll: 960 x 900 (larger than the room on the offscreen screen), objects
//   #0 body.cel 40 x 40, fix 9 (the largest: a body), at (100, 50)
//   #1 a.cel 10 x 10 at (10, 10) with a two-line comment, loaded at (30, 30) in set 1
//   #2 b.cel 10 x 10 behind a.cel
//   #3 f.cel 10 x 10, fix 3, at (50, 10)
//   #4 hat.cel 6 x 6 on the body at (110, 55)
// Every pointer event of objects 1 and 3 and press/release of the body write "ev NAME<n>".
std::string write_play_doll(const ScratchDir& dir) {
    Bytes colors(16 * 3, 0);
    for (int i = 0; i < 48; ++i) colors[i] = static_cast<uint8_t>(i * 5);
    dir.write("p.kcf", tolven::test::kiss_palette(24, 16, 1, colors));
    dir.write("a.cel", tolven::test::kiss_cel(8, 10, 10, 0, 0, Bytes(100, 1)));
    dir.write("b.cel", tolven::test::kiss_cel(8, 10, 10, 0, 0, Bytes(100, 2)));
    dir.write("f.cel", tolven::test::kiss_cel(8, 10, 10, 0, 0, Bytes(100, 3)));
    dir.write("hat.cel", tolven::test::kiss_cel(8, 6, 6, 0, 0, Bytes(36, 4)));
    dir.write("body.cel", tolven::test::kiss_cel(8, 40, 40, 0, 0, Bytes(1600, 5)));
    std::string cnf = "(960,900)\n"
                      "%p.kcf\n"
                      "#1 a.cel :0 1 ;\"first\\nline\"\n"
                      "#2 b.cel :0 1\n"
                      "#3.3 f.cel :0 1\n"
                      "#4 hat.cel :0 1\n"
                      "#0.9 body.cel :0 1\n"
                      "$0 100,50 10,10 10,10 50,10 110,55\n"
                      "$0 100,50 30,30 10,10 50,10 110,55\n"
                      ";@EventHandler\n";
    for (int n : {1, 3})
        for (const char* ev : {"press", "release", "catch", "drop", "fixcatch", "fixdrop", "unfix"})
            cnf += std::string(";@") + ev + "(#" + std::to_string(n) + ") debug(\"ev " + ev +
                   std::to_string(n) + "\")\n";
    cnf += ";@press(#0) debug(\"ev press0\")\n;@release(#0) debug(\"ev release0\")\n";
    return dir.write("play.cnf", cnf);
}

struct Gesture {
    const char* name;
    std::vector<QPoint> points; // client pixels at 100 %; doubled at 200 %
    bool shift = false;
};

class PointerViewTest : public FrameTest {
  protected:
    // A fresh frame (or the same one) with the play doll at zoom z, scrolled to the origin.
    void open(uint32_t z) {
        if (!frame) make_frame();
        ASSERT_TRUE(open_by_dialog(write_play_doll(dir)));
        while (stage().view.zoom < z) frame->command(kZoomIn);
        while (stage().view.zoom > z) frame->command(kZoomOut);
        settle();
        frame->view()->scroll_to(0, 0);
        settle();
        trace.clear();
    }
    QWidget* vp() { return frame->view()->viewport(); }
    QPoint scaled(QPoint p) { return p * int(stage().view.zoom) / 4; }
    Point client_to_playfield(int32_t x, int32_t y) {
        return tolven::client_to_playfield(stage(), x, y);
    }

    // The gesture as Qt mouse events on the view.
    void qt_gesture(const Gesture& g) {
        const Qt::KeyboardModifiers m = g.shift ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::mousePress(vp(), Qt::LeftButton, m, scaled(g.points.front()));
        for (size_t i = 1; i < g.points.size(); ++i) QTest::mouseMove(vp(), scaled(g.points[i]));
        QTest::mouseRelease(vp(), Qt::LeftButton, m, scaled(g.points.back()));
        settle();
    }
    // The same gesture straight into the core's handlers.
    void core_gesture(const Gesture& g) {
        auto event = [&](QPoint p) {
            PointerEvent e;
            e.x = p.x();
            e.y = p.y();
            e.button = PointerButton::kLeft;
            e.left_held = true;
            e.shift = g.shift;
            return e;
        };
        pointer_press(stage(), event(scaled(g.points.front())));
        for (size_t i = 1; i < g.points.size(); ++i)
            pointer_move(stage(), event(scaled(g.points[i])));
        PointerEvent up = event(scaled(g.points.back()));
        up.left_held = false;
        pointer_release(stage(), up);
        settle();
    }

    // Every object's position, fix, the scroll offsets and the traced events.
    std::string outcome() {
        std::ostringstream o;
        const int32_t set = stage().current_set;
        for (int n = 0; n <= 4; ++n) {
            const DollObject* obj = object_find(doll(), n);
            o << "#" << n << " " << obj->x[set] << "," << obj->y[set] << " fix " << obj->fix
              << "\n";
        }
        o << "scroll " << stage().view.scroll_x << "," << stage().view.scroll_y << "\n";
        return o.str() + events();
    }
    // The traced pointer events, each followed by a space.
    std::string events() const {
        std::string out;
        std::istringstream lines(trace);
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("ev ", 0) == 0) out += l.substr(3) + " ";
        return out;
    }
    Point at(int n) {
        const DollObject* o = object_find(doll(), n);
        return {o->x[stage().current_set], o->y[stage().current_set]};
    }

    // The lines of the popup the right button brings up at client point p (empty: none).
    std::vector<std::string> right_click(QPoint p) {
        std::vector<std::string> lines;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = true;
                for (QAction* a : m->actions())
                    lines.push_back(a->isSeparator() ? "" : a->text().toStdString());
                m->close();
            }
        });
        QTest::mouseClick(vp(), Qt::RightButton, Qt::NoModifier, p);
        settle();
        if (!shown) lines.clear();
        return lines;
    }

    void wheel(QPoint delta, Qt::KeyboardModifiers m) {
        QPointF at(20, 20);
        QWheelEvent e(at, vp()->mapToGlobal(at), QPoint(), delta, Qt::NoButton, m,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp(), &e);
        settle();
    }

    ScratchDir dir;
};

// The Qt events and the core's handlers give the same doll, event for event.
TEST_F(PointerViewTest, GesturesMoveTheDollExactlyAsTheCoreHandlersDo) {
    const std::vector<Gesture> gestures = {
        {"free object", {{12, 12}, {20, 15}, {80, 60}}},
        {"snapping to set 1's position", {{12, 12}, {31, 29}}},
        {"against the border", {{12, 12}, {300, 12}, {700, 12}}},
        {"fixed object, first pull", {{55, 15}, {60, 15}, {70, 20}}},
        {"click on a fixed object", {{55, 15}}},
        {"body without Shift", {{105, 55}, {125, 60}}},
        {"body with Shift", {{105, 55}, {125, 60}, {140, 70}}, true},
        {"empty space", {{300, 200}, {250, 170}, {240, 160}}},
    };
    for (uint32_t z : {4u, 8u}) {
        for (const Gesture& g : gestures) {
            SCOPED_TRACE(std::string(g.name) + " at zoom " + std::to_string(z));
            open(z);
            qt_gesture(g);
            const std::string by_qt = outcome();
            open(z);
            core_gesture(g);
            EXPECT_EQ(by_qt, outcome());
        }
    }
    // And what that is, at 200 %: the free object followed the pointer's playfield pixels.
    open(8);
    qt_gesture(gestures[0]);
    EXPECT_EQ(at(1), (Point{78, 58}));
    EXPECT_EQ(stage().view.zoom, 8u);
}

TEST_F(PointerViewTest, AFixedObjectNeedsRepeatedPulls) {
    for (uint32_t z : {4u, 8u}) {
        SCOPED_TRACE(z);
        open(z);
        DollObject* f = object_find(doll(), 3);
        ASSERT_EQ(f->fix, 3);
        qt_gesture({"pull", {{55, 15}, {60, 15}, {70, 20}}});
        EXPECT_EQ(f->fix, 1);
        EXPECT_EQ(at(3), (Point{50, 10})) << "snapped back";
        EXPECT_EQ(events(), "press3 fixcatch3 catch3 fixdrop3 drop3 release3 ");
        trace.clear();
        qt_gesture({"pull", {{55, 15}, {60, 15}, {65, 20}}});
        EXPECT_EQ(f->fix, 0);
        EXPECT_EQ(at(3), (Point{60, 15})) << "free at last, it follows from the grab point";
        EXPECT_EQ(events(), "press3 fixcatch3 catch3 unfix3 drop3 release3 ");
    }
}

TEST_F(PointerViewTest, ShiftDragsTheBodyWithWhatSitsOnIt) {
    for (uint32_t z : {4u, 8u}) {
        SCOPED_TRACE(z);
        open(z);
        qt_gesture({"no shift", {{105, 55}, {125, 60}}});
        EXPECT_EQ(at(0), (Point{100, 50})) << "a body is not caught without Shift";
        qt_gesture({"shift", {{105, 55}, {125, 60}}, true});
        EXPECT_EQ(at(0), (Point{120, 55}));
        EXPECT_EQ(at(4), (Point{130, 60})) << "the hat keeps its place on the body";
        EXPECT_EQ(object_find(doll(), 0)->fix, 9);
    }
}

TEST_F(PointerViewTest, EscapeCancelsTheDragAndTheEditMenuUndoesAndRedoes) {
    for (uint32_t z : {4u, 8u}) {
        SCOPED_TRACE(z);
        open(z);
        frame->command(kAutoAdjust); // no snapping in the way
        qt_gesture({"first", {{12, 12}, {62, 42}}});
        qt_gesture({"second", {{62, 42}, {102, 2}}});
        ASSERT_EQ(at(1), (Point{100, 0}));
        // Escape in the middle of a third drag puts the object back where it began.
        QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, scaled({102, 2}));
        QTest::mouseMove(vp(), scaled({150, 80}));
        EXPECT_EQ(at(1), (Point{148, 78}));
        QTest::keyClick(frame->view(), Qt::Key_Escape);
        EXPECT_EQ(at(1), (Point{100, 0}));
        QTest::mouseMove(vp(), scaled({200, 90}));
        QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, scaled({200, 90}));
        settle();
        EXPECT_EQ(at(1), (Point{100, 0})) << "the pointer moves on without the object";
        // The Edit menu's items: the cancelled drag left no entry.
        frame->action(kUndo)->trigger();
        EXPECT_EQ(at(1), (Point{60, 40}));
        frame->action(kUndo)->trigger();
        EXPECT_EQ(at(1), (Point{10, 10}));
        frame->action(kRedo)->trigger();
        EXPECT_EQ(at(1), (Point{60, 40}));
        QTest::keyClick(frame->view(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(at(1), (Point{100, 0}));
        QTest::keyClick(frame->view(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(at(1), (Point{60, 40}));
        frame->action(kInitialPosition)->trigger();
        EXPECT_EQ(at(1), (Point{10, 10}));
        frame->command(kAutoAdjust);
    }
}

TEST_F(PointerViewTest, RightClickShowsTheCommentsInAPopup) {
    for (uint32_t z : {4u, 8u}) {
        SCOPED_TRACE(z);
        open(z);
        EXPECT_EQ(right_click(scaled({12, 12})), (std::vector<std::string>{"first", "line"}));
        EXPECT_TRUE(right_click(scaled({300, 200})).empty()) << "nothing under the pointer";
        frame->command(kRawComment);
        EXPECT_TRUE(frame->action(kRawComment)->isChecked());
        // The object item in the doll's language.
        const std::string object = stage().doll.english ? "Object #1" : "オブジェクト #1";
        EXPECT_EQ(right_click(scaled({12, 12})),
                  (std::vector<std::string>{object, "", "a.cel\t\"first\\nline\""}));
        frame->command(kRawComment);
        EXPECT_FALSE(frame->action(kRawComment)->isChecked());
    }
}

TEST_F(PointerViewTest, PanningEmptySpaceScrollsTheZoomedView) {
    for (uint32_t z : {4u, 8u}) {
        SCOPED_TRACE(z);
        open(z);
        ASSERT_LT(vp()->height(), 900 * int(z) / 4 - 100) << "the screen limits the frame";
        frame->view()->scroll_to(100, 100);
        settle();
        const Point grabbed = client_to_playfield(300, 200);
        QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
        QTest::mouseMove(vp(), QPoint(260, 150));
        EXPECT_EQ(client_to_playfield(260, 150), grabbed)
            << "the grabbed point follows the pointer";
        QTest::mouseMove(vp(), QPoint(330, 230));
        EXPECT_EQ(client_to_playfield(330, 230), grabbed);
        QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(330, 230));
        settle();
        EXPECT_EQ(stage().view.scroll_x, 70);
        EXPECT_EQ(stage().view.scroll_y, 70);
        EXPECT_EQ(frame->view()->horizontalScrollBar()->value(), stage().view.scroll_x);
        EXPECT_EQ(frame->view()->verticalScrollBar()->value(), stage().view.scroll_y);
    }
}

TEST_F(PointerViewTest, AutoScrollFollowsTheDraggedObjectAndTheBarsShowIt) {
    open(8);
    frame->command(kAutoAdjust);
    const int w = vp()->width();
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, scaled({12, 12}));
    QTest::mouseMove(vp(), QPoint(w - 4, 24));
    const int32_t pos = stage().scroll.h.pos;
    EXPECT_GT(pos, 0) << "the object's right edge passed the view's";
    EXPECT_EQ(frame->view()->horizontalScrollBar()->value(), pos);
    EXPECT_EQ(stage().view.scroll_x, pos);
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(w - 4, 24));
    settle();
    // Off: the view stays where it is.
    frame->command(kAutoScroll);
    EXPECT_FALSE(frame->action(kAutoScroll)->isChecked());
    qt_gesture({"off", {{at(1).x + 2 - pos / 2, 12}, {at(1).x + 40 - pos / 2, 12}}});
    EXPECT_EQ(stage().scroll.h.pos, pos);
    frame->command(kAutoScroll);
    frame->command(kAutoAdjust);
}

TEST_F(PointerViewTest, TheWheelScrollsShiftHandsOnAndCtrlZoomsAroundTheMiddle) {
    open(8);
    QScrollBar* vbar = frame->view()->verticalScrollBar();
    QScrollBar* hbar = frame->view()->horizontalScrollBar();
    // A notch toward the user: three lines of 16 image pixels, 2 window pixels each.
    wheel({0, -120}, Qt::NoModifier);
    EXPECT_EQ(stage().view.scroll_y, 3 * 16 * 2);
    EXPECT_EQ(stage().scroll.v.pos, stage().view.scroll_y);
    EXPECT_EQ(vbar->value(), stage().view.scroll_y);
    wheel({0, 120}, Qt::NoModifier);
    EXPECT_EQ(stage().view.scroll_y, 0);
    // Two thirds of a notch each: the rest adds up to one line on the second.
    wheel({0, -30}, Qt::NoModifier);
    EXPECT_EQ(stage().view.scroll_y, 0);
    wheel({0, -30}, Qt::NoModifier);
    EXPECT_EQ(stage().view.scroll_y, 32);
    wheel({0, 60}, Qt::NoModifier);
    EXPECT_EQ(stage().view.scroll_y, 0);
    // The horizontal wheel.
    wheel({120, 0}, Qt::NoModifier);
    EXPECT_EQ(stage().view.scroll_x, 3 * 16 * 2);
    EXPECT_EQ(hbar->value(), stage().view.scroll_x);
    wheel({-120, 0}, Qt::NoModifier);
    EXPECT_EQ(stage().view.scroll_x, 0);
    // Shift goes to the platform's handling: not the core's three lines, and the core's bars
    // follow whatever the view's bars did.
    wheel({0, -120}, Qt::ShiftModifier);
    EXPECT_NE(stage().view.scroll_y, 3 * 16 * 2);
    EXPECT_EQ(vbar->value(), stage().view.scroll_y);
    EXPECT_EQ(hbar->value(), stage().view.scroll_x);
    EXPECT_EQ(stage().view.zoom, 8u);
    // Ctrl zooms in (away from the user) and out; the point in the middle stays put.
    frame->view()->scroll_to(300, 200);
    settle();
    auto middle = [this] { return client_to_playfield(vp()->width() / 2, vp()->height() / 2); };
    const QSize before_size = vp()->size();
    const Point before = middle();
    wheel({0, 120}, Qt::ControlModifier);
    EXPECT_EQ(stage().view.zoom, 16u);
    EXPECT_TRUE(frame->action(kZoomOut)->isEnabled());
    // Limited by the screen at both zooms (give or take the bars' rounding).
    ASSERT_NEAR(vp()->width(), before_size.width(), 4);
    ASSERT_NEAR(vp()->height(), before_size.height(), 4);
    EXPECT_NEAR(middle().x, before.x, 2);
    EXPECT_NEAR(middle().y, before.y, 2);
    wheel({0, -120}, Qt::ControlModifier);
    EXPECT_EQ(stage().view.zoom, 8u);
    EXPECT_NEAR(middle().x, before.x, 2);
    EXPECT_NEAR(middle().y, before.y, 2);
    EXPECT_EQ(hbar->value(), stage().view.scroll_x);
    EXPECT_EQ(vbar->value(), stage().view.scroll_y);
}

} // namespace
} // namespace tolven::shell::test
