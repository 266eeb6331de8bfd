// Set and palette switching, Adjust Objects, the set benchmark and the start-up sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fkiss/dispatch.h"
#include "fkiss/drag_history.h"
#include "fkiss/hooks.h"
#include "fkiss/keywords.h"
#include "fkiss/runtime.h"
#include "fkiss/set_switch.h"
#include "fkiss/startup.h"
#include "fkiss/viewport.h"
#include "platform/headless_host.h"
#include "script_doll.h"

namespace tolven::test {
namespace {

// Every "set" and "col" handler writes its number to the trace.
const char* const kSetScript = ";@set(0) debug(\"set0 \")\n;@set(1) debug(\"set1 \")\n"
                               ";@set(2) debug(\"set2 \")\n;@col(0) debug(\"col0 \")\n"
                               ";@col(3) debug(\"col3 \")\n;@col(5) debug(\"col5 \")\n";

class SetTest : public ScriptTest {
  protected:
    void load_ok(const std::string& script, const std::string& cels = kScriptDollCels) {
        LoadRun run = load(script, cels);
        ASSERT_TRUE(run.messages.empty()) << run.warning_text;
        doll.trace_sink = {[](void*, const char* t) { trace_text += t; }, nullptr};
    }
};

TEST_F(SetTest, ChangingSetRaisesSetThenColWhenTheGroupDiffers) {
    load_ok(kSetScript);
    change_set(kCmdSet0 + 1);
    EXPECT_EQ(trace_text, "set1 ");
    trace_text.clear();
    change_set(kCmdSet0 + 2);
    EXPECT_EQ(current_set, 2);
    EXPECT_EQ(trace_text, "set2 col3 ");
}

TEST_F(SetTest, TheSetOrGroupOnShowChangesNothing) {
    load_ok(kSetScript);
    headless().calls.clear();
    change_set(kCmdSet0);
    change_palette_group(kCmdGroup0);
    change_set(kCmdSet0 + 10);
    change_palette_group(kCmdGroup0 + 10);
    EXPECT_EQ(trace_text, "");
    EXPECT_TRUE(headless().calls.empty());
}

TEST_F(SetTest, APaletteGroupChangeStaysWithItsSet) {
    load_ok(kSetScript);
    change_set(kCmdSet0 + 2);
    trace_text.clear();
    change_palette_group(kCmdGroup0 + 5);
    EXPECT_EQ(trace_text, "col5 ");
    change_set(kCmdSet0);
    change_set(kCmdSet0 + 2);
    EXPECT_EQ(doll.set_group[2], 5);
    EXPECT_EQ(doll.set_group[0], 0);
    EXPECT_EQ(trace_text, "col5 set0 col0 set2 col5 ");
}

TEST_F(SetTest, PaletteHooksSeeTheGroupAndAnEightBitViewIsNotRecomposited) {
    load_ok(kSetScript);
    static std::vector<int> applied;
    applied.clear();
    fkiss_hooks.apply_palette = [](int32_t g) { applied.push_back(g); };
    fkiss_hooks.realize_palette = [] { return true; };
    change_set(kCmdSet0 + 2);
    change_palette_group(kCmdGroup0 + 1);
    EXPECT_EQ(applied, (std::vector<int>{3, 1}));
}

TEST_F(SetTest, NextAndPreviousSetSkipUnusedSetsWithoutWrapping) {
    load_ok(kSetScript, "#0 a.cel :0 3 7\n$0 0,0\n");
    change_set(kCmdSet0);
    next_set();
    EXPECT_EQ(current_set, 3);
    next_set();
    EXPECT_EQ(current_set, 7);
    next_set();
    EXPECT_EQ(current_set, 7);
    previous_set();
    EXPECT_EQ(current_set, 3);
    previous_set();
    previous_set();
    EXPECT_EQ(current_set, 0);
}

TEST_F(SetTest, NextAndPreviousGroupStayBelowMaxGroups) {
    load_ok("");
    ASSERT_EQ(doll.max_groups, 4);
    for (int i = 0; i < 5; ++i) next_palette_group();
    EXPECT_EQ(doll.set_group[0], 3);
    for (int i = 0; i < 5; ++i) previous_palette_group();
    EXPECT_EQ(doll.set_group[0], 0);
    EXPECT_TRUE(set_command(kCmdNextGroup));
    EXPECT_EQ(doll.set_group[0], 1);
    EXPECT_FALSE(set_command(135));
}

TEST_F(SetTest, ChangesetInsideASetHandlerLeavesTheLastSetOnShow) {
    load_ok(";@set(1) changeset(2)\n;@set(2) debug(\"set2 \")\n");
    change_set(kCmdSet0 + 1);
    EXPECT_EQ(current_set, 2);
    EXPECT_EQ(trace_text, "set2 ");
}

TEST_F(SetTest, TheBenchmarkShowsEveryUsedSetAndSetZeroAgain) {
    load_ok(kSetScript, "#0 a.cel :0 1\n$0 0,0\n$0 0,0\n");
    trace_text.clear();
    EXPECT_EQ(set_benchmark(), 3);
    EXPECT_EQ(current_set, 0);
    EXPECT_EQ(trace_text, "set1 set0 3 set(s) displayed.\n0.000 sec. elapsed.\n"
                          "KISS bench: Infinite(^^;\n");
}

TEST_F(SetTest, TheBenchmarkReportsSetsPerMinute) {
    load_ok(";@set(1) debug(\"\")\n", "#0 a.cel :0 1\n$0 0,0\n$0 0,0\n");
    // Every set change takes 250 ms of virtual time.
    fkiss_hooks.toolbar_repaint = [] { headless().now_ms += 250; };
    trace_text.clear();
    set_benchmark();
    EXPECT_EQ(trace_text, "3 set(s) displayed.\n0.500 sec. elapsed.\nKISS bench: 360\n");
}

TEST_F(SetTest, AdjustObjectsCopiesPositionsBetweenSets) {
    load_ok("");
    object_number(1)->x[1] = 77;
    object_number(1)->y[1] = 5;
    adjust_objects_from(kCmdAdjustFrom0 + 1);
    EXPECT_EQ(object_number(1)->x[0], 77);
    EXPECT_EQ(object_number(1)->y[0], 5);
    // From the set on show: nothing.
    object_number(1)->x[0] = 1;
    adjust_objects_from(kCmdAdjustFrom0);
    EXPECT_EQ(object_number(1)->x[0], 1);

    object_number(2)->x[0] = 9;
    int16_t outside = object_number(2)->x[3];
    adjust_objects_all();
    EXPECT_EQ(object_number(2)->x[1], 9);
    EXPECT_EQ(object_number(2)->x[2], 9);
    EXPECT_EQ(object_number(2)->x[3], outside); // no cel of the object is in set 3
}

TEST_F(SetTest, EachSetKeepsItsOwnDragHistory) {
    load_ok("");
    MoveRecord* sentinel = new MoveRecord;
    MoveRecord* drag = new MoveRecord;
    sentinel->newer = drag;
    drag->older = sentinel;
    move_history = MoveHistory{sentinel, drag, drag};
    change_set(kCmdSet0 + 1);
    EXPECT_EQ(move_history.current, nullptr);
    change_set(kCmdSet0);
    EXPECT_EQ(move_history.current, drag);
    EXPECT_EQ(move_history.sentinel, sentinel);
    move_history_clear_all(); // frees both records once (the sanitizer build checks)
    EXPECT_EQ(move_history.sentinel, nullptr);
    EXPECT_EQ(move_history_slots[0].sentinel, nullptr);
}

// ---------------------------------------------------------------------------------------
// Start-up

TEST_F(SetTest, StartingADollRunsTheStartUpEventsInOrder) {
    load_ok(";@initialize() debug(\"init \") unmap(\"a.cel\")\n"
            ";@version(3) debug(\"v3 \")\n;@version(4) debug(\"v4 \")\n"
            ";@begin() debug(\"begin \")\n;@set(4) debug(\"set4 \")\n;@set(0) debug(\"set0 \")\n",
            "#0 a.cel :4\n#1 b.cel :4 5\n");
    headless().calls.clear();
    doll_start(doll, true);
    EXPECT_EQ(current_set, 4);
    EXPECT_EQ(trace_text, "init v3 begin set4 ");
    EXPECT_TRUE(cel_named("a.cel")->flags & kCelUnmapped);
    EXPECT_EQ(viewport, (Rect{0, 0, 448, 320}));
    EXPECT_EQ(fkiss_runtime.set_event_redraw, 0);
    // The window is fitted to the playfield before anything is painted.
    const std::vector<std::string>& calls = headless().calls;
    auto fit = std::find(calls.begin(), calls.end(), "resize_view 448 320");
    ASSERT_NE(fit, calls.end());
    for (auto it = calls.begin(); it != fit; ++it)
        EXPECT_TRUE(it->rfind("invalidate", 0) && it->rfind("paint_now", 0)) << *it;
    EXPECT_NE(std::find(fit, calls.end(), "paint_now"), calls.end());

    // A merging load keeps the set and raises nothing.
    trace_text.clear();
    current_set = 5;
    doll_start(doll, false);
    EXPECT_EQ(current_set, 5);
    EXPECT_EQ(trace_text, "");
}

TEST_F(SetTest, ADollWithoutUsedSetsStartsOnSetZero) {
    load_ok("", "#0 a.cel :\n");
    current_set = 3;
    doll_start(doll, true);
    EXPECT_EQ(current_set, 0);
}

TEST_F(SetTest, StoppingADollRunsEndWithWavesPlayedToTheirEnd) {
    load_ok(";@end() sound(\"bye.wav\")\n");
    headless().calls.clear();
    doll_stop(doll);
    ASSERT_GE(headless().calls.size(), 1u);
    EXPECT_EQ(headless().calls[0], "play_wave wait bye.wav");
    EXPECT_FALSE(fkiss_runtime.sound_sync_mode);
}

} // namespace
} // namespace tolven::test
