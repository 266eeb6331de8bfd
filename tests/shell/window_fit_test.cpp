// The frame fitted to the doll at every zoom: the view shows the whole playfield without a
// scroll bar (sides that do not divide evenly included), and showing the status bar or the
// toolbar grows the frame instead of taking the doll's room.
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "model/doll.h"
#include "shell/menu_table.h"
#include "shell/view_widget.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

using tolven::test::Bytes;
using tolven::test::ScratchDir;
using enum Command;

class WindowFitTest : public FrameTest {
  protected:
    // A doll whose sides are odd, so that 75 % and 50 % do not divide them evenly.
    void open_odd_doll(int w, int h) {
        write_script_doll(dir);
        std::string cnf = dir.write("odd.cnf", "(" + std::to_string(w) + "," + std::to_string(h) +
                                                   ")\n%pal.kcf\n#0 a.cel :0\n$0 0,0\n");
        ASSERT_TRUE(open_by_dialog(cnf));
    }
    void zoom_to(uint32_t z) {
        while (stage().view.zoom > z) frame->command(kZoomOut);
        while (stage().view.zoom < z) frame->command(kZoomIn);
        settle();
    }
    // Why the view does not fit the doll at this zoom, or empty when it does.
    std::string misfit() {
        settle();
        ViewWidget* v = frame->view();
        QSize content = v->content_size();
        QSize room = v->viewport()->size();
        std::string why;
        if (room.width() < content.width() || room.height() < content.height())
            why += "viewport " + std::to_string(room.width()) + "x" +
                   std::to_string(room.height()) + " < content " + std::to_string(content.width()) +
                   "x" + std::to_string(content.height()) + "; ";
        if (v->horizontalScrollBar()->isVisible()) why += "horizontal bar; ";
        if (v->verticalScrollBar()->isVisible()) why += "vertical bar; ";
        return why;
    }
    ScratchDir dir;
};

TEST_F(WindowFitTest, EveryZoomShowsTheWholeDoll) {
    make_frame();
    open_odd_doll(449, 321);
    for (uint32_t z : {2u, 3u, 4u, 3u, 2u}) {
        SCOPED_TRACE("zoom " + std::to_string(z));
        zoom_to(z);
        ASSERT_EQ(stage().view.zoom, z);
        EXPECT_EQ(misfit(), "");
    }
    // A small doll at 50 %.
    open_odd_doll(101, 77);
    zoom_to(2);
    EXPECT_EQ(misfit(), "");
}

TEST_F(WindowFitTest, ASmallDollLeavesTheMenusInOneRow) {
    make_frame();
    open_odd_doll(101, 77);
    zoom_to(2);
    QMenuBar* menus = frame->menuBar();
    // Why the menus do not fit in one row, or empty when they do.
    auto folded = [&] {
        settle();
        std::string why;
        if (frame->width() < menus->sizeHint().width())
            why += "frame " + std::to_string(frame->width()) + " < menu bar " +
                   std::to_string(menus->sizeHint().width()) + "; ";
        auto* more = menus->findChild<QToolButton*>("qt_menubar_ext_button");
        if (more && more->isVisible()) why += "menus folded into the extension; ";
        for (QAction* a : menus->actions())
            if (a->isVisible() && !menus->rect().contains(menus->actionGeometry(a)))
                why += "menu " + a->text().toStdString() + " out of the bar; ";
        return why;
    };
    EXPECT_EQ(folded(), "");
    EXPECT_EQ(misfit(), "");
    EXPECT_LT(frame->view()->content_size().width(), frame->view()->width())
        << "the view is wider than the doll";
    // The user drags the corner out: the rule takes back what shows more than the doll, but
    // not the menus' room.
    frame->resize(frame->width() + 300, frame->height() + 300);
    EXPECT_EQ(folded(), "");
    EXPECT_EQ(misfit(), "");
    EXPECT_LE(frame->width(), menus->sizeHint().width() + 1) << "no wider than the menus need";
    // Back to 100 % and down to 50 % again.
    zoom_to(4);
    zoom_to(2);
    EXPECT_EQ(folded(), "");
    EXPECT_EQ(misfit(), "");
}

TEST_F(WindowFitTest, ShowingTheBarsGrowsTheFrame) {
    make_frame();
    open_odd_doll(201, 151);
    for (uint32_t z : {4u, 3u}) {
        SCOPED_TRACE("zoom " + std::to_string(z));
        zoom_to(z);
        for (Command bar : {kStatusbar, kToolbar, kStatusbar, kToolbar}) {
            int before = frame->height();
            frame->command(bar);
            settle();
            EXPECT_EQ(misfit(), "") << "after toggling " << int(bar);
            EXPECT_NE(frame->height(), before) << "the frame follows the bar";
        }
    }
}

} // namespace
} // namespace tolven::shell::test
