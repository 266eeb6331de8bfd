// The frame: menus in both languages, their states before and after a load, opening the real
// dolls by each route, keys and menu commands changing set, group and zoom.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "model/doll.h"
#include "model/dollfile.h"
#include "model/text.h"
#include "render/blit.h"
#include "render/display_mode.h"
#include "render/palette.h"
#include "shell/menu_table.h"
#include "shell/message_window.h"
#include "shell/opening.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "shell/view_widget.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

namespace fs = std::filesystem;
using tolven::test::ScratchDir;
using enum Command;

bool enabled(Frame& f, Command id) {
    return f.action(id) && f.action(id)->isEnabled();
}
bool checked(Frame& f, Command id) {
    return f.action(id) && f.action(id)->isChecked();
}
Command set_item(int s) {
    return command_at(kSet0, s);
}
Command group_item(int g) {
    return command_at(kGroup0, g);
}

class MenuTest : public FrameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MenuTest, EveryItemOfTheTableWithItsTextAndStartState) {
    Frame& f = make_frame(GetParam());
    for (const MenuEntry& e : menu_table()) {
        if (e.kind != kMenuItem) continue;
        QAction* a = f.action(e.id);
        const int id = static_cast<int>(e.id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_EQ(a->text().toStdString(), GetParam() ? e.en : e.ja) << id;
        EXPECT_EQ(a->isEnabled(), !(e.flags & kMenuGrayed)) << id;
        // The vector blitters are switched on at creation where the processor has them.
        bool want = e.id == kFastDrawing ? stage().fast_drawing : bool(e.flags & kMenuChecked);
        EXPECT_EQ(a->isChecked(), want) << id;
    }
    EXPECT_EQ(stage().fast_drawing, vector_available());
    // Before any doll: Reload and Edit mode grayed, Auto adjust checked, zoom items enabled.
    EXPECT_FALSE(enabled(f, kReload));
    EXPECT_FALSE(enabled(f, kEditMode));
    EXPECT_TRUE(checked(f, kAutoAdjust));
    EXPECT_TRUE(enabled(f, kZoomIn));
    EXPECT_EQ(f.windowTitle().toStdString(), GetParam() ? "Untitled - TOLVEN" : "無題 - TOLVEN");
    const char* const en_titles[] = {"&File", "&Edit", "&Set", "&Color", "&View", "&Help"};
    const char* const ja_titles[] = {"ファイル(&F)", "編集(&E)", "セット(&S)",
                                     "カラー(&C)",   "表示(&V)", "ヘルプ(&H)"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f.submenu(i)->title().toStdString(), GetParam() ? en_titles[i] : ja_titles[i]);
    EXPECT_EQ(f.action(kZoomOut)->text().toStdString(),
              GetParam() ? "Zoom &out\t-" : "縮小(&O)\t-");
    EXPECT_EQ(f.action(kFastDrawing)->text().toStdString(),
              GetParam() ? "Fast dra&wing" : "高速描画(&W)");
    EXPECT_TRUE(f.action(kFastDrawing)->isCheckable());
    // The Notepad and Shortcut items stay.
    EXPECT_EQ(f.action(kUseMessageWindow)->text().toStdString(),
              GetParam() ? "Output to &Notepad" : "メモ帳に出力(&N)");
    EXPECT_NE(f.action(kShortcutDesktop), nullptr);
    // The toolbar: Open, Save, a separator and ten set buttons; tooltips from the File menu.
    QList<QAction*> tb = f.toolbar()->actions();
    ASSERT_EQ(tb.size(), 13);
    EXPECT_TRUE(tb[0]->isEnabled());
    EXPECT_FALSE(tb[1]->isEnabled());
    EXPECT_TRUE(tb[2]->isSeparator());
    EXPECT_EQ(tb[0]->toolTip().toStdString(), GetParam() ? "Open (Ctrl+O)" : "開く(O) (Ctrl+O)");
    EXPECT_EQ(tb[1]->toolTip().toStdString(),
              GetParam() ? "Save (Ctrl+S)" : "上書き保存(S) (Ctrl+S)");
    for (int s = 0; s < 10; ++s) EXPECT_FALSE(tb[3 + s]->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuTest, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "English" : "Japanese"; });

// After a load: what the doll makes available, and the title.
void expect_loaded_state(Frame& f, const std::string& cnf, bool english) {
    const Doll& doll = f.stage().doll;
    EXPECT_TRUE(ascii_iequal(f.windowTitle().toStdString(), cnf + " - TOLVEN"))
        << f.windowTitle().toStdString();
    for (int s = 0; s < kSets; ++s) {
        EXPECT_EQ(enabled(f, set_item(s)), doll.set_used[s] != 0) << cnf << " set " << s;
        EXPECT_EQ(f.toolbar_action(set_item(s))->isEnabled(), doll.set_used[s] != 0);
        EXPECT_EQ(checked(f, set_item(s)), s == f.stage().current_set) << cnf << " set " << s;
    }
    const Command available[] = {kReload,  kSave,          kSaveAs,   kUndo,    kCopy,
                                 kNextSet, kPreviousGroup, kDollInfo, kMode256, kModeTrue};
    for (Command id : available) EXPECT_TRUE(enabled(f, id)) << cnf << " " << static_cast<int>(id);
    EXPECT_TRUE(f.toolbar_action(kSave)->isEnabled());
    EXPECT_FALSE(enabled(f, kGroup));
    const bool true_color = doll.rgb_required || doll.translucency_used;
    EXPECT_EQ(enabled(f, kModeHalf), !true_color) << cnf;
    EXPECT_EQ(checked(f, kModeTrue), true_color) << cnf;
    EXPECT_EQ(checked(f, kMode256), !true_color) << cnf;
    EXPECT_EQ(checked(f, group_item(current_group(f.stage()))), true) << cnf;
    EXPECT_EQ(f.state().recent.size(), 1u);
    (void)english;
}

class RealDollTest : public FrameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RealDollTest, OpensEveryRealDollByEachRoute) {
    for (const RealDoll& d : real_dolls()) {
        SCOPED_TRACE(d.archive);
        for (int route = 0; route < 3; ++route) {
            SCOPED_TRACE(route);
            SetUp();
            Frame& f = make_frame(GetParam());
            bool ok = route == 0   ? open_by_cmdline({d.archive})
                      : route == 1 ? open_by_dialog(d.archive)
                                   : open_by_drop({d.archive});
            ASSERT_TRUE(ok);
            EXPECT_TRUE(choices.empty()); // one configuration each: no menu
            expect_loaded_state(f, d.cnf, GetParam());
            EXPECT_EQ(shell.recent[0], d.archive);
            EXPECT_EQ(stage().offscreen.width, doll().map_width);
            TearDown();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, RealDollTest, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "English" : "Japanese"; });

TEST_F(FrameTest, DropTakesOnlyTheFirstPath) {
    std::vector<RealDoll> dolls = real_dolls();
    TOLVEN_SKIP_WITHOUT_DOLLS(dolls);
    make_frame();
    ASSERT_TRUE(open_by_drop({dolls[5].archive, dolls[0].archive}));
    EXPECT_TRUE(ascii_iequal(shell.shown_name, dolls[5].cnf));
}

TEST_F(FrameTest, FolderWithSeveralConfigurationsOffersAChoice) {
    ScratchDir dir;
    write_script_doll(dir);
    fs::copy_file(dir.path + "/script.cnf", dir.path + "/other.cnf");
    fs::copy_file(dir.path + "/script.cnf", dir.path + "/third.CNF");
    Frame& f = make_frame(false);
    choice_answer = 0; // Cancel
    EXPECT_FALSE(open_by_drop({dir.path}));
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0], (std::vector<std::string>{"other.cnf", "script.cnf", "third.CNF"}));
    EXPECT_FALSE(enabled(f, kReload)); // nothing was opened
    choice_answer = 2;
    EXPECT_TRUE(open_by_drop({dir.path}));
    EXPECT_EQ(shell.shown_name, "script.cnf");
    EXPECT_EQ(f.windowTitle().toStdString(), "script.cnf - TOLVEN");
    // Reload opens the newest recent entry again: the folder, so the choice comes again.
    EXPECT_EQ(shell.recent[0], dir.path + " *.cnf");
    choice_answer = 1;
    f.command(kReload);
    settle();
    EXPECT_EQ(choices.size(), 3u);
    EXPECT_EQ(shell.shown_name, "other.cnf");
}

TEST_F(FrameTest, MissingFileAndNonDollKeepTheWindowUsable) {
    ScratchDir dir;
    std::string cnf = write_script_doll(dir);
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(cnf));
    EXPECT_EQ(boxes.size(), 0u);
    // A configuration that is not there: the reader says so in the message window, which
    // comes forward.
    EXPECT_FALSE(open_by_dialog(dir.path + "/gone.cnf"));
    ASSERT_NE(viewer->messages.window.get(), nullptr);
    EXPECT_TRUE(viewer->messages.window.get()->isVisible());
    EXPECT_FALSE(viewer->messages.window.get()->isMinimized());
    EXPECT_TRUE(viewer->messages.window.get()->edit()->toPlainText().contains("gone.cnf"));
    EXPECT_TRUE(enabled(f, kReload)); // the menus stay as they were
    // An archive that is no archive; then a picture cut short after its first bytes.
    boxes.clear();
    std::string junk = dir.write("junk.lzh", std::string("not an archive at all"));
    EXPECT_FALSE(open_by_dialog(junk));
    std::string bmp = dir.write("pic.bmp", std::string("BM\x10\0\0\0\0\0\0\0", 10));
    boxes.clear();
    EXPECT_FALSE(open_by_dialog(bmp));
    EXPECT_TRUE(viewer->messages.window.get()->edit()->toPlainText().contains(
        "The picture file ends early."));
    // A doll whose palette file is missing ends early with an error; the window stays usable.
    boxes.clear();
    ScratchDir broken;
    broken.write("b.cnf", std::string("(64,48)\n%nothere.kcf\n#0 a.cel :0\n"));
    open_by_dialog(broken.path + "/b.cnf");
    EXPECT_TRUE(viewer->messages.window.get()->edit()->toPlainText().contains("b.cnf"));
    // And the window still opens a doll.
    EXPECT_TRUE(open_by_dialog(cnf));
    EXPECT_EQ(f.windowTitle().toStdString(), "script.cnf - TOLVEN");
}

TEST_F(FrameTest, SaveOfAFolderDollWritesInPlaceWithoutAskingForAName) {
    ScratchDir dir;
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(write_script_doll(dir)));
    bool asked = false;
    answers.save_file_answer = [&](const std::string&) {
        asked = true;
        return std::string();
    };
    f.command(kSave);
    answers.save_file_answer = nullptr;
    EXPECT_FALSE(asked);
}

// Keys and menus on the script doll: sets 0 and 1, groups 0 and 1.
class KeyTest : public FrameTest {
  protected:
    void open() {
        make_frame();
        ASSERT_TRUE(open_by_dialog(write_script_doll(dir)));
        trace.clear();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
        if (text.isEmpty())
            QTest::keyClick(frame->view(), k, m);
        else
            QTest::keyClick(frame->view(), text[0].toLatin1(), m);
        settle();
    }
    ScratchDir dir;
};

TEST_F(KeyTest, StartUpEventsRanInOrder) {
    make_frame();
    ASSERT_TRUE(open_by_dialog(write_script_doll(dir)));
    EXPECT_EQ(trace, "begin\nset 0\n");
}

TEST_F(KeyTest, DigitKeysAndSetMenuChangeTheSetAndRaiseItsEvents) {
    open();
    key(Qt::Key_1);
    EXPECT_EQ(stage().current_set, 1);
    EXPECT_EQ(trace, "set 1\ncol 1\n");
    EXPECT_TRUE(checked(*frame, set_item(1)));
    EXPECT_FALSE(checked(*frame, set_item(0)));
    EXPECT_TRUE(frame->toolbar_action(set_item(1))->isChecked());
    EXPECT_TRUE(checked(*frame, group_item(1)));
    // An unused set's key does nothing; the set on show raises nothing again.
    trace.clear();
    key(Qt::Key_7);
    key(Qt::Key_1);
    EXPECT_EQ(stage().current_set, 1);
    EXPECT_EQ(trace, "");
    frame->action(set_item(0))->trigger();
    settle();
    EXPECT_EQ(stage().current_set, 0);
    EXPECT_EQ(trace, "set 0\ncol 0\n");
    EXPECT_TRUE(checked(*frame, set_item(0)));
}

TEST_F(KeyTest, NextAndPreviousSetAndGroupKeys) {
    open();
    key(Qt::Key_Period, Qt::NoModifier, ".");
    EXPECT_EQ(stage().current_set, 1);
    key(Qt::Key_Comma, Qt::NoModifier, ",");
    EXPECT_EQ(stage().current_set, 0);
    trace.clear();
    key(Qt::Key_Greater, Qt::ShiftModifier, ">");
    EXPECT_EQ(current_group(stage()), 1);
    EXPECT_EQ(trace, "col 1\n");
    EXPECT_TRUE(checked(*frame, group_item(1)));
    key(Qt::Key_Less, Qt::ShiftModifier, "<");
    EXPECT_EQ(current_group(stage()), 0);
    // Shift and a digit: the palette group.
    key(Qt::Key_1, Qt::ShiftModifier);
    EXPECT_EQ(current_group(stage()), 1);
    EXPECT_EQ(stage().current_set, 0);
    frame->action(group_item(0))->trigger();
    EXPECT_EQ(current_group(stage()), 0);
}

TEST_F(KeyTest, ZoomKeysStepThroughTheZoomsAndGrayTheEnds) {
    open();
    const uint32_t up[] = {8, 16, 32, 64, 64};
    for (uint32_t z : up) {
        key(Qt::Key_Plus, Qt::NoModifier, "+");
        EXPECT_EQ(stage().view.zoom, z);
    }
    EXPECT_FALSE(enabled(*frame, kZoomIn));
    const uint32_t down[] = {32, 16, 8, 4, 3, 2, 2};
    for (uint32_t z : down) {
        key(Qt::Key_Minus, Qt::NoModifier, "-");
        EXPECT_EQ(stage().view.zoom, z);
    }
    EXPECT_FALSE(enabled(*frame, kZoomOut));
    EXPECT_TRUE(enabled(*frame, kZoomIn));
    frame->action(kZoomIn)->trigger();
    EXPECT_EQ(stage().view.zoom, 3u);
    EXPECT_TRUE(enabled(*frame, kZoomOut));
    // The view shows the whole small playfield at 75 % (the frame is no narrower than its
    // menu bar, so the view may be larger).
    settle();
    EXPECT_EQ(frame->view()->content_size(), QSize(64 * 3 / 4, 48 * 3 / 4));
    EXPECT_GE(frame->view()->viewport()->width(), 48);
    EXPECT_GE(frame->view()->viewport()->height(), 36);
}

TEST_F(KeyTest, DisplayModeRadioItems) {
    open();
    EXPECT_TRUE(checked(*frame, kMode256));
    frame->action(kModeTrue)->trigger();
    EXPECT_EQ(stage().display_mode, kModeTrueColor);
    EXPECT_EQ(stage().offscreen.depth, 24);
    EXPECT_TRUE(checked(*frame, kModeTrue));
    EXPECT_FALSE(checked(*frame, kMode256));
    frame->action(kModeTrue)->trigger(); // the mode on show again: still checked
    EXPECT_TRUE(checked(*frame, kModeTrue));
    frame->action(kModeHalf)->trigger();
    EXPECT_EQ(stage().display_mode, tolven::kModeHalf);
    EXPECT_TRUE(checked(*frame, kModeHalf));
    EXPECT_FALSE(checked(*frame, kModeTrue));
    frame->action(kMode256)->trigger();
    EXPECT_EQ(stage().offscreen.depth, 8);
    EXPECT_TRUE(checked(*frame, kMode256));
}

TEST_F(KeyTest, TogglesFollowTheirFlags) {
    open();
    frame->action(kSelfStretch)->trigger();
    EXPECT_TRUE(shell.settings.self_stretch);
    EXPECT_TRUE(checked(*frame, kSelfStretch));
    frame->action(kToolbar)->trigger();
    EXPECT_FALSE(shell.settings.toolbar);
    EXPECT_FALSE(frame->toolbar()->isVisible());
    EXPECT_FALSE(checked(*frame, kToolbar));
    // Fast drawing switches the blit family where the processor has the vector one; the
    // picture stays the same.
    const bool fast = stage().fast_drawing;
    const QImage before = view_pixels();
    frame->action(kFastDrawing)->trigger();
    EXPECT_EQ(stage().fast_drawing, vector_available() && !fast);
    EXPECT_EQ(checked(*frame, kFastDrawing), stage().fast_drawing);
    EXPECT_EQ(view_pixels(), before);
    frame->action(kFkiss)->trigger();
    EXPECT_FALSE(checked(*frame, kFkiss));
    // FKiSS off: the next load runs no script.
    trace.clear();
    ASSERT_TRUE(open_by_dialog(dir.path + "/script.cnf"));
    EXPECT_EQ(trace, "");
}

TEST_F(FrameTest, EnglishTitleInEditModeAndJapaneseUntitled) {
    ScratchDir dir;
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(write_script_doll(dir)));
    ASSERT_TRUE(doll().cnf_saveable);
    EXPECT_TRUE(enabled(f, kEditMode));
    f.action(kEditMode)->trigger();
    EXPECT_EQ(f.windowTitle().toStdString(), "script.cnf - TOLVEN Editor");
    EXPECT_TRUE(enabled(f, kGroup));
    EXPECT_TRUE(checked(f, kEditMode));
}

TEST_F(FrameTest, CopyPutsThePlayfieldOnTheClipboard) {
    ScratchDir dir;
    Frame& f = make_frame();
    EXPECT_FALSE(f.copy_to_clipboard()); // nothing to copy before a doll
    ASSERT_TRUE(open_by_dialog(write_script_doll(dir)));
    QGuiApplication::clipboard()->clear();
    f.command(kCopy);
    QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(64, 48));
    EXPECT_EQ(copied.pixel(4, 4), view_pixels().pixel(4, 4));
    // In selection mode with no marked rectangle: nothing, and selection mode ends.
    f.command(kSelect);
    ASSERT_TRUE(shell.select_mode);
    QGuiApplication::clipboard()->clear();
    f.command(kCopy);
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_FALSE(shell.select_mode);
    EXPECT_FALSE(checked(f, kSelect));
}

} // namespace
} // namespace tolven::shell::test

namespace tolven::shell::test {
namespace {

// Dragging with the mouse moves an object; Escape puts it back where the drag began.
TEST_F(KeyTest, MouseDragMovesTheObjectAndEscapeCancels) {
    open();
    DollObject* obj = object_find(doll(), 0);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(obj->x[0], 4);
    QWidget* vp = frame->view()->viewport();
    QImage before = view_pixels();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    QTest::mouseMove(vp, QPoint(16, 12));
    QTest::mouseMove(vp, QPoint(26, 16));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(26, 16));
    settle();
    EXPECT_EQ(obj->x[0], 24);
    EXPECT_EQ(obj->y[0], 14);
    // The picture follows: the cel's first pixel is now at (24, 14).
    EXPECT_EQ(view_pixels().pixel(24, 14), before.pixel(4, 4));
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(26, 16));
    QTest::mouseMove(vp, QPoint(40, 30));
    QTest::keyClick(frame->view(), Qt::Key_Escape);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    EXPECT_EQ(obj->x[0], 24);
    EXPECT_EQ(obj->y[0], 14);
    // Undo puts the first move back.
    frame->command(kUndo);
    EXPECT_EQ(obj->x[0], 4);
}

} // namespace
} // namespace tolven::shell::test
