// The view's pixels equal what tolven-cli render writes for the same doll, set and zoom.
#include <QScrollBar>
#include <cstdlib>

#include "model/doll.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "shell/view_widget.h"
#include "shell_fixture.h"
#include "support/render_png.h"

namespace tolven::shell::test {
namespace {

using tolven::test::PngImage;
using tolven::test::ScratchDir;
using enum Command;

// What the command-line tool paints for the doll; false when it failed.
bool cli_render(const std::string& doll_path, int set, uint32_t zoom, PngImage& out) {
    ScratchDir dir;
    std::string png = dir.path + "/out.png";
    std::string cmd = std::string(TOLVEN_CLI) + " render '" + doll_path + "' --set " +
                      std::to_string(set) + " --zoom " + std::to_string(zoom) + " -o '" + png +
                      "' >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    if (status == -1 || WEXITSTATUS(status) == 2) return false;
    return tolven::test::png_read(png, out);
}

// Compares the visible part of the view (scrolled to the origin) with the render; the number
// of pixels that differ, and how many were compared.
struct Diff {
    int64_t compared = 0, differing = 0;
    std::string first;
};
Diff compare(const QImage& got, const PngImage& want) {
    Diff d;
    int w = std::min(got.width(), want.width), h = std::min(got.height(), want.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ++d.compared;
            uint32_t g = got.pixel(x, y) & 0xFFFFFF, e = want.rgb(x, y);
            if (g != e && d.differing++ == 0)
                d.first = "(" + std::to_string(x) + "," + std::to_string(y) + ") view " +
                          std::to_string(g) + " render " + std::to_string(e);
        }
    return d;
}

class ViewPixelsTest : public FrameTest {
  protected:
    // Opens the doll, shows `set`, sets the zoom and compares with the render.
    void check(const RealDoll& d, uint32_t zoom, bool self_stretch) {
        SCOPED_TRACE(d.archive + " zoom " + std::to_string(zoom) +
                     (self_stretch ? " self stretch" : ""));
        SetUp();
        Frame& f = make_frame();
        shell.settings.self_stretch = self_stretch;
        ASSERT_TRUE(open_by_cmdline({d.archive}));
        Stage& st = f.stage();
        int set = st.current_set;
        // A second used set when there is one, through its key.
        for (int s = kSets - 1; s > st.current_set; --s)
            if (st.doll.set_used[s]) {
                f.command(command_at(kSet0, s));
                set = s;
                break;
            }
        ASSERT_EQ(st.current_set, set);
        while (st.view.zoom < zoom) f.command(kZoomIn);
        while (st.view.zoom > zoom) f.command(kZoomOut);
        ASSERT_EQ(st.view.zoom, zoom);
        f.view()->scroll_to(0, 0);
        QImage got = view_pixels();
        PngImage want;
        ASSERT_TRUE(cli_render(d.archive, set, zoom, want));
        ASSERT_EQ(want.width, int(int64_t(st.doll.map_width) * zoom / 4));
        Diff diff = compare(got, want);
        EXPECT_GT(diff.compared, 10000);
        EXPECT_EQ(diff.differing, 0) << diff.first;
        TearDown();
    }
};

TEST_F(ViewPixelsTest, At100PercentEqualsTheRender) {
    for (const RealDoll& d : real_dolls()) check(d, 4, false);
}

TEST_F(ViewPixelsTest, At200PercentEqualsTheRenderWithEitherStretch) {
    for (const RealDoll& d : real_dolls()) {
        check(d, 8, false);
        check(d, 8, true);
    }
}

TEST_F(ViewPixelsTest, At75PercentOurScalerEqualsTheRender) {
    for (const RealDoll& d : real_dolls()) check(d, 3, true);
}

TEST_F(ViewPixelsTest, PaletteGroupChangeShowsAtOnce) {
    ScratchDir dir;
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(write_script_doll(dir)));
    QImage before = view_pixels();
    // Object 0 (a.cel) sits at (4,4) in set 0: colour index 1 + 0 = 1 of group 0, then group 1.
    QRgb grey = before.pixel(4, 4);
    f.command(command_at(kGroup0, 1));
    QImage after = view_pixels();
    EXPECT_NE(after.pixel(4, 4), grey);
    EXPECT_EQ(qRed(after.pixel(4, 4)), 255);
    f.command(kGroup0);
    EXPECT_EQ(view_pixels().pixel(4, 4), grey);
}

} // namespace
} // namespace tolven::shell::test
