// The view's scroll bars on the real window follow the core's: which bars show, their ranges,
// pages and positions at several zooms, the bars' actions as the core's requests, "windowsize"
// fitting the frame to a smaller viewport, and the sizing rule when a frame edge is dragged
// beyond the doll.
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <string>

#include "model/doll.h"
#include "play/scroll.h"
#include "shell/frame_sizing.h"
#include "shell/menu_table.h"
#include "shell/view_widget.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

using tolven::test::Bytes;
using tolven::test::ScratchDir;
using enum Command;

// A 448 x 320 doll with one 4 x 4 cel of colour 1 at (50, 0) on a background of colour 0;
// `script` follows the EventHandler line.
std::string write_wide_doll(const ScratchDir& dir, const std::string& script) {
    Bytes colors(16 * 3, 0);
    colors[3] = 255; // colour 1: red
    dir.write("p.kcf", tolven::test::kiss_palette(24, 16, 1, colors));
    dir.write("a.cel", tolven::test::kiss_cel(8, 4, 4, 0, 0, Bytes(16, 1)));
    return dir.write("wide.cnf",
                     "(448,320)\n%p.kcf\n#0 a.cel :0\n$0 50,0\n;@EventHandler\n" + script);
}

class ScrollViewTest : public FrameTest {
  protected:
    void open(const std::string& script = "") {
        make_frame();
        ASSERT_TRUE(open_by_dialog(write_wide_doll(dir, script)));
        settle();
    }
    ViewWidget* v() { return frame->view(); }
    QScrollBar* hbar() { return v()->horizontalScrollBar(); }
    QScrollBar* vbar() { return v()->verticalScrollBar(); }
    // The view's whole area (bars included) becomes w x h, then the sizing rule has its turn.
    void area(int w, int h) {
        frame->resize_view_to(w, h);
        settle();
    }
    // The Qt bars show exactly the core's records, and the viewport is the core's client area.
    void expect_bars_follow_the_core() {
        for (bool vertical : {false, true}) {
            SCOPED_TRACE(vertical ? "vertical" : "horizontal");
            const ScrollBar& b = vertical ? stage().scroll.v : stage().scroll.h;
            QScrollBar* q = vertical ? vbar() : hbar();
            EXPECT_EQ(q->minimum(), b.min);
            EXPECT_EQ(q->maximum(), scroll_bar_last(b));
            EXPECT_EQ(q->pageStep(), b.page);
            EXPECT_EQ(q->value(), b.pos);
            EXPECT_EQ(q->isVisible(), scroll_bar_shown(b));
        }
        EXPECT_EQ(v()->viewport()->width(), stage().view.client_width);
        EXPECT_EQ(v()->viewport()->height(), stage().view.client_height);
        EXPECT_EQ(stage().scroll.frame_width, v()->width());
        EXPECT_EQ(stage().scroll.frame_height, v()->height());
    }
    ScratchDir dir;
};

TEST_F(ScrollViewTest, BarsShowOnlyWhereThePlayfieldDoesNotFit) {
    open();
    EXPECT_EQ(v()->size(), QSize(448, 320)) << "fitted to the doll";
    EXPECT_FALSE(hbar()->isVisible());
    EXPECT_FALSE(vbar()->isVisible());
    expect_bars_follow_the_core();
    const int bw = stage().scroll.vbar_width, bh = stage().scroll.hbar_height;
    // Lower than the doll, and as wide as it with a vertical bar beside it.
    area(448 + bw, 300);
    EXPECT_FALSE(hbar()->isVisible());
    EXPECT_TRUE(vbar()->isVisible());
    EXPECT_EQ(v()->viewport()->size(), QSize(448, 300));
    EXPECT_EQ(stage().scroll.v.page, 300);
    expect_bars_follow_the_core();
    // Both too small.
    area(400, 300);
    EXPECT_TRUE(hbar()->isVisible());
    EXPECT_TRUE(vbar()->isVisible());
    EXPECT_EQ(stage().scroll.h.page, 400 - bw);
    EXPECT_EQ(stage().scroll.v.page, 300 - bh);
    expect_bars_follow_the_core();
    // Back to the doll's size: no bars.
    area(448, 320);
    EXPECT_FALSE(hbar()->isVisible());
    EXPECT_FALSE(vbar()->isVisible());
    expect_bars_follow_the_core();
}

TEST_F(ScrollViewTest, TheBarsActionsAreTheCoresRequestsAtEveryZoom) {
    open();
    for (uint32_t z : {2u, 4u, 8u}) {
        SCOPED_TRACE(z);
        while (stage().view.zoom < z) frame->command(kZoomIn);
        while (stage().view.zoom > z) frame->command(kZoomOut);
        area(200, 150);
        v()->scroll_to(0, 0);
        const int32_t zf = stage().view.zoom_factor;
        ASSERT_TRUE(hbar()->isVisible());
        // A line: 16 image pixels.
        hbar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(stage().scroll.h.pos, 16 * zf);
        EXPECT_EQ(stage().view.scroll_image_x, 16);
        expect_bars_follow_the_core();
        hbar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        hbar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(stage().scroll.h.pos, 0) << "limited by the bar";
        // A page: the view's client height, in scroll units as the core counts it.
        vbar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(stage().scroll.v.pos,
                  std::min(stage().view.client_height, scroll_bar_last(stage().scroll.v)));
        expect_bars_follow_the_core();
        // Top and bottom are not the core's requests: nothing moves.
        const int32_t pos = stage().scroll.v.pos;
        vbar()->triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_EQ(stage().scroll.v.pos, pos);
        EXPECT_EQ(vbar()->value(), pos);
        // Dragging the thumb tracks it, as far as the bar goes.
        vbar()->setSliderDown(true);
        vbar()->setSliderPosition(1 << 20);
        vbar()->setSliderDown(false);
        EXPECT_EQ(stage().scroll.v.pos, scroll_bar_last(stage().scroll.v));
        expect_bars_follow_the_core();
        // A wheel notch toward the user: three lines.
        v()->scroll_to(0, 0);
        QPointF at(10, 10);
        QWheelEvent notch(at, v()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v()->viewport(), &notch);
        EXPECT_EQ(stage().scroll.v.pos, std::min(3 * 16 * zf, scroll_bar_last(stage().scroll.v)));
        expect_bars_follow_the_core();
        // A value set by the platform's own handling is taken over by the core.
        hbar()->setValue(3 * zf);
        EXPECT_EQ(stage().scroll.h.pos, 3 * zf);
        EXPECT_EQ(stage().view.scroll_image_x, 3);
        expect_bars_follow_the_core();
    }
}

TEST_F(ScrollViewTest, WindowsizeShrinksTheFrameToTheCentredViewport) {
    open(";@begin() windowsize(-100, 0)\n");
    EXPECT_EQ(stage().viewport, (Rect{50, 0, 398, 320}));
    EXPECT_EQ(v()->size(), QSize(348, 320));
    EXPECT_FALSE(hbar()->isVisible());
    EXPECT_FALSE(vbar()->isVisible());
    EXPECT_EQ(stage().scroll.h.min, 50);
    EXPECT_EQ(stage().view.scroll_image_x, 50) << "the view shows only the viewport";
    expect_bars_follow_the_core();
    // The cel at (50, 0) is in the view's top-left corner; the background right of it.
    QImage img = view_pixels();
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(4, 0) & 0xFFFFFF, 0x000000u);
    // The frame cannot be made wider than the viewport.
    QSize chrome = frame->size() - v()->size();
    EXPECT_EQ(frame->maximumWidth(),
              std::max(348 + chrome.width(), frame->minimumSizeHint().width()));
}

TEST_F(ScrollViewTest, ViewportMovesTheBarsRangesAlong) {
    open(";@begin() windowsize(-200, -100) viewport(30, -500)\n");
    EXPECT_EQ(stage().viewport, (Rect{130, -450, 378, -230}));
    EXPECT_EQ(v()->size(), QSize(248, 220));
    EXPECT_EQ(stage().view.scroll_image_x, 130);
    EXPECT_EQ(stage().view.scroll_image_y, 0) << "limited to the playfield's top";
    expect_bars_follow_the_core();
    // The cel at (50, 0) is out of sight; the view shows the background.
    EXPECT_EQ(view_pixels().pixel(0, 0) & 0xFFFFFF, 0x000000u);
}

TEST_F(ScrollViewTest, AFrameEdgeDraggedBeyondTheDollIsPulledBack) {
    open();
    const int bh = stage().scroll.hbar_height;
    // Made narrower than the doll by the user: a horizontal bar, and room below for it.
    QSize chrome0 = frame->size() - v()->size();
    EXPECT_EQ(frame->maximumHeight(), 320 + chrome0.height());
    frame->resize(300 + chrome0.width(), frame->height());
    settle();
    EXPECT_EQ(v()->size(), QSize(300, 320));
    EXPECT_TRUE(hbar()->isVisible());
    EXPECT_EQ(v()->size(), QSize(300, 320));
    QSize chrome = frame->size() - v()->size();
    EXPECT_EQ(frame->maximumHeight(), 320 + bh + chrome.height());
    // The corner dragged far out: what the window manager allows, then the rule takes off
    // whatever shows more than the doll.
    frame->resize(2000, 2000);
    settle();
    EXPECT_EQ(v()->size(), QSize(448, 320));
    EXPECT_FALSE(hbar()->isVisible());
    expect_bars_follow_the_core();
    // The left edge: the right edge stays where it was, the left one comes back.
    const QRect old_frame(100, 100, 448 + chrome.width(), 300 + chrome.height());
    const QRect dragged = old_frame.adjusted(-100, 0, 0, 0);
    const QRect kept = frame_geometry_limited(stage(), old_frame, dragged, QSize(548, 300));
    EXPECT_EQ(kept.right(), old_frame.right());
    EXPECT_EQ(kept.width(), old_frame.width() + stage().scroll.vbar_width)
        << "a lower view keeps room for its vertical bar";
    // Not narrower than the menu bar needs, nor wider than the user made it.
    const int menus = kept.width() + 40;
    const QRect wide_menus =
        frame_geometry_limited(stage(), old_frame, dragged, QSize(548, 300), menus);
    EXPECT_EQ(wide_menus.width(), menus);
    EXPECT_EQ(wide_menus.right(), old_frame.right());
    EXPECT_EQ(frame_geometry_limited(stage(), old_frame, dragged, QSize(548, 300), 5000), dragged);
    // The top edge beyond a view that shows the whole doll.
    const QRect up = old_frame.adjusted(0, -300, 0, 0);
    const QRect top_kept = frame_geometry_limited(stage(), old_frame, up, QSize(448, 600));
    EXPECT_EQ(top_kept.bottom(), old_frame.bottom());
    EXPECT_EQ(top_kept.height(), 320 + chrome.height());
}

} // namespace
} // namespace tolven::shell::test
