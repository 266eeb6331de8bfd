// Pointer interaction through the core handlers: hit testing, catching and dropping with the
// events they raise, fixed objects that loosen, bodies and their followers, the playfield
// border, snapping, the drag history per set, panning and auto-scroll, cancelling, the
// right-click popup and the comment formatting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fkiss/collisions.h"
#include "fkiss/drag_history.h"
#include "fkiss/hooks.h"
#include "fkiss/parser.h"
#include "fkiss/runtime.h"
#include "fkiss/set_switch.h"
#include "fkiss/viewport.h"
#include "model/cnf.h"
#include "model/dollfile.h"
#include "model/trace.h"
#include "platform/headless_host.h"
#include "render/comment_format.h"
#include "render/hit_test.h"
#include "render/object_ops.h"
#include "render/pointer.h"
#include "render/pointer_popup.h"
#include "render/scroll.h"
#include "render/view_hooks.h"
#include "render/view_state.h"
#include "render/zoom.h"
#include "support/doll_files.h"
#include "support/load_doll.h"
#include "support/render_doll.h"

using namespace tolven;
using namespace tolven::test;

namespace {

// ---------------------------------------------------------------------------------------
// hit_test on dolls made in memory

struct HitTest : ::testing::Test {
    void SetUp() override {
        render_reset();
        render_set_map(32, 16);
    }
    void TearDown() override { render_reset(); }
    static CelSpec square(int32_t object, uint8_t index, int bpp = 8) {
        CelSpec s;
        s.bpp = bpp;
        s.w = s.h = 4;
        s.object = object;
        s.pixels.assign(bpp == 32 ? 64 : 16, index);
        return s;
    }
};

TEST_F(HitTest, TheFrontOpaquePixelWinsAndOpacityPlaysNoPart) {
    CelSpec front = square(1, 7);
    front.pixels[1 * 4 + 1] = 0; // a hole at (1, 1)
    Cel* a = render_add_cel(front);
    Cel* b = render_add_cel(square(2, 9));
    EXPECT_EQ(hit_test(0, 0), a);
    EXPECT_EQ(hit_test(1, 1), b) << "a transparent pixel of the front cel hits the cel behind";
    a->alpha = 0;
    EXPECT_EQ(hit_test(0, 0), a) << "opacity 0 is still hit where the pixels are opaque";
    a->flags |= kCelUnmapped;
    EXPECT_EQ(hit_test(0, 0), b);
    EXPECT_EQ(hit_test(4, 0), nullptr) << "right edge is exclusive";
    EXPECT_EQ(hit_test(-1, 0), nullptr);
}

TEST_F(HitTest, ThirtyTwoBitCelsAreHitByTheirAlphaByteAndSetsCount) {
    CelSpec s = square(1, 0, 32);
    for (int i = 0; i < 16; ++i) s.pixels[4 * i + 3] = i == 5 ? 0 : 1; // alpha, hole at (1,1)
    s.sets = 0x2;                                                      // only set 1
    Cel* c = render_add_cel(s, 10, 2);
    EXPECT_EQ(hit_test(10, 2), nullptr) << "not in set 0";
    current_set = 1;
    EXPECT_EQ(hit_test(10, 2), c);
    EXPECT_EQ(hit_test(11, 3), nullptr);
    EXPECT_EQ(hit_test(13, 5), c);
    // A cel whose records disagree with its pixels is not read out of bounds.
    c->h = 100;
    EXPECT_EQ(hit_test(13, 60), nullptr);
}

// ---------------------------------------------------------------------------------------
// The play doll: 200 x 100, objects
//   #0 body.cel 40 x 40, fix 9 (the largest: a body), at (100, 50)
//   #1 a.cel 10 x 10 at (10, 10), loaded at (30, 30) in set 1
//   #2 b.cel 10 x 10 behind a.cel at (10, 10)
//   #3 f.cel 10 x 10, fix 3, at (50, 10)
//   #4 hat.cel 6 x 6 on the body at (110, 55) in both sets

std::string g_trace;

const char* const kCels = "(200,100)\n"
                          "%p.kcf\n"
                          "#1 a.cel :0 1 ;\"first\\nline\"\n"
                          "#2 b.cel :0 1\n"
                          "#3.3 f.cel :0 1\n"
                          "#4 hat.cel :0 1\n"
                          "#0.9 body.cel :0 1\n"
                          "$0 100,50 10,10 10,10 50,10 110,55\n"
                          "$0 100,50 30,30 10,10 50,10 110,55\n";

struct PointerTest : ::testing::Test {
    void SetUp() override {
        render_reset();
        fkiss_hooks = FkissHooks{};
        fkiss_runtime = FkissRuntime{};
        view_hooks = ViewHooks{};
        pointer_settings = PointerSettings{};
        pointer_reset();
        move_history_clear_all();
        scroll_reset();
        debug_mode = false;
        doll.edit_mode = false;
        g_trace.clear();
        calls.clear();
    }
    void TearDown() override {
        pointer_reset();
        move_history_clear_all();
        fresh_doll();
        doll.edit_mode = false;
        doll.trace_sink = {};
        fkiss_hooks = FkissHooks{};
        view_hooks = ViewHooks{};
        render_reset();
    }

    // Loads the play doll with `script` after its EventHandler line, fits a 200 x 100 view.
    void load(const std::string& script, const std::string& cels = kCels) {
        Bytes colors(16 * 3, 0);
        for (int i = 0; i < 48; ++i) colors[i] = static_cast<uint8_t>(i * 5);
        dir.write("p.kcf", kiss_palette(24, 16, 1, colors));
        dir.write("a.cel", kiss_cel(8, 10, 10, 0, 0, Bytes(100, 1)));
        dir.write("b.cel", kiss_cel(8, 10, 10, 0, 0, Bytes(100, 2)));
        dir.write("f.cel", kiss_cel(8, 10, 10, 0, 0, Bytes(100, 3)));
        dir.write("hat.cel", kiss_cel(8, 6, 6, 0, 0, Bytes(36, 4)));
        dir.write("body.cel", kiss_cel(8, 40, 40, 0, 0, Bytes(1600, 5)));
        dir.write("t.cnf", cels + ";@EventHandler\n" + script);
        fresh_doll();
        fkiss_install(doll);
        storage_push_front(doll, dir.path.c_str(), kStorageFolder, 0);
        ASSERT_TRUE(cnf_read(doll, "t.cnf", true));
        doll.trace_sink = {[](void*, const char* t) { g_trace += t; }, nullptr};
        viewport_reset(doll);
        view = ViewState{};
        fit_frame(doll.map_width, doll.map_height, false);
        headless().calls.clear();
    }

    static DollObject* obj(int32_t n) { return object_find(doll, n); }
    static Point at(int32_t n) { return {obj(n)->x[current_set], obj(n)->y[current_set]}; }

    // A drag through client points with the left button held, then the button up.
    static void gesture(const std::vector<Point>& points, uint32_t keys = 0) {
        View_OnLButtonDown(points[0].x, points[0].y, kKeyLButton | keys);
        for (size_t i = 1; i < points.size(); ++i)
            View_OnMouseMove(points[i].x, points[i].y, kKeyLButton | keys);
        View_OnLButtonUp();
    }

    // A script line that writes "NAME<n> " for each pointer event of object n.
    static std::string tracer(int n, const std::vector<const char*>& events = {
                                         "press", "release", "catch", "drop", "fixcatch", "fixdrop",
                                         "unfix"}) {
        std::string s;
        for (const char* ev : events)
            s += std::string(";@") + ev + "(#" + std::to_string(n) + ") debug(\"" + ev +
                 std::to_string(n) + " \")\n";
        return s;
    }

    ScratchDir dir;
    static std::vector<std::string> calls;
};

std::vector<std::string> PointerTest::calls;

TEST_F(PointerTest, AFreeObjectFollowsThePointerAndRaisesItsEvents) {
    load(tracer(1));
    EXPECT_EQ(doll.max_fix, 9);
    gesture({{12, 12}, {20, 15}, {80, 60}});
    EXPECT_EQ(at(1), (Point{78, 58}));
    EXPECT_EQ(g_trace, "press1 catch1 drop1 release1 ");
    EXPECT_EQ(drag.cur_obj, nullptr);
    EXPECT_FALSE(drag.button_down);
}

TEST_F(PointerTest, FixThreeLoosensToOneThenComesFree) {
    load(tracer(3));
    DollObject* f = obj(3);
    ASSERT_EQ(f->fix, 3);
    // First pull: fix 3 -> 1, snapped back and dropped; "release" when the button comes up.
    View_OnLButtonDown(55, 15, kKeyLButton);
    View_OnMouseMove(60, 15, kKeyLButton);
    EXPECT_EQ(f->fix, 1);
    EXPECT_EQ(at(3), (Point{50, 10}));
    EXPECT_EQ(drag.catched_cell, nullptr);
    View_OnMouseMove(70, 15, kKeyLButton); // the drag is over: nothing follows
    View_OnLButtonUp();
    EXPECT_EQ(at(3), (Point{50, 10}));
    EXPECT_EQ(g_trace, "press3 fixcatch3 catch3 fixdrop3 drop3 release3 ");
    // Second pull: fix 1 -> 0 raises "unfix" and the object follows from the grab point.
    g_trace.clear();
    gesture({{55, 15}, {60, 15}, {65, 20}});
    EXPECT_EQ(f->fix, 0);
    EXPECT_EQ(at(3), (Point{60, 15}));
    EXPECT_EQ(g_trace, "press3 fixcatch3 catch3 unfix3 drop3 release3 ");
}

TEST_F(PointerTest, AClickOnAFixedObjectLeavesItsFix) {
    load(tracer(3));
    gesture({{55, 15}});
    EXPECT_EQ(obj(3)->fix, 3);
    EXPECT_EQ(g_trace, "press3 fixcatch3 catch3 fixdrop3 drop3 release3 ");
}

TEST_F(PointerTest, AFixedObjectGivesDownAndSidewaysButNeverUp) {
    load(tracer(3));
    DollObject* f = obj(3);
    f->fix0 = 64;
    f->fix = 5; // give 64: r = (64 - 5) / 4 = 14
    View_OnLButtonDown(55, 15, kKeyLButton);
    View_OnMouseMove(55, 28, kKeyLButton);
    EXPECT_EQ(at(3), (Point{50, 23}));
    View_OnMouseMove(42, 28, kKeyLButton);
    EXPECT_EQ(at(3), (Point{37, 23}));
    EXPECT_EQ(f->fix, 5) << "within the give nothing loosens";
    View_OnMouseMove(42, 14, kKeyLButton); // one pixel above the grab point
    EXPECT_EQ(f->fix, 3);
    EXPECT_EQ(at(3), (Point{50, 10})) << "snapped back";
    EXPECT_EQ(drag.catched_cell, nullptr);
    View_OnLButtonUp();
    EXPECT_EQ(g_trace, "press3 fixcatch3 catch3 fixdrop3 drop3 release3 ");
}

TEST_F(PointerTest, NegativeFixesLoosenAsUnsignedNumbers) {
    load("");
    DollObject* f = obj(3);
    f->fix = -1;
    gesture({{55, 15}, {56, 15}});
    EXPECT_EQ(f->fix, static_cast<int32_t>(0xF7FFFFFBu));
}

TEST_F(PointerTest, ABodyIsNotCaughtWithoutShiftAndCarriesItsFollowersWithIt) {
    // Naming the body in "catch" or "drop" would raise max_fix above it: only press and
    // release are traced.
    load(tracer(0, {"press", "release"}));
    ASSERT_TRUE(obj(0)->body);
    // Without Shift: pressed and released, never caught; the view cannot pan (it fits).
    gesture({{105, 55}, {125, 60}});
    EXPECT_EQ(at(0), (Point{100, 50}));
    EXPECT_EQ(g_trace, "press0 release0 ");
    // With Shift: a group drag; the hat keeps its offset; the bounds hold the hat inside.
    g_trace.clear();
    gesture({{105, 55}, {125, 60}}, kKeyShift);
    EXPECT_EQ(at(0), (Point{120, 55}));
    EXPECT_EQ(at(4), (Point{130, 60}));
    EXPECT_EQ(obj(4)->follow_leader, obj(0));
    EXPECT_EQ(g_trace, "press0 release0 ");
    EXPECT_EQ(obj(0)->fix, 9) << "a body does not loosen";
    // Undo takes the followers back with the body; redo moves the body alone.
    pointer_command(kCmdUndo);
    EXPECT_EQ(at(0), (Point{100, 50}));
    EXPECT_EQ(at(4), (Point{110, 55}));
    pointer_command(kCmdRedo);
    EXPECT_EQ(at(0), (Point{120, 55}));
    EXPECT_EQ(at(4), (Point{110, 55}));
    obj(4)->x[0] = 130;
    obj(4)->y[0] = 60;
    gesture({{125, 60}, {60, 0}}, kKeyShift);
    EXPECT_EQ(at(0), (Point{55, 0})) << "the body's own bounds";
    // Objects lying on the body but not at a loaded offset from it stay behind.
    obj(4)->x[0] = 57;
    obj(4)->y[0] = 3;
    gesture({{90, 30}, {100, 40}}, kKeyShift);
    EXPECT_EQ(at(0), (Point{65, 10}));
    EXPECT_EQ(at(4), (Point{57, 3}));
}

TEST_F(PointerTest, TheBorderHoldsTheObjectUnlessAllowedAndTurningItOffPullsBack) {
    load("");
    gesture({{12, 12}, {400, 12}});
    EXPECT_EQ(at(1), (Point{190, 10})) << "w0 at the right edge";
    pointer_command(kCmdAllowOutOfBorder);
    EXPECT_TRUE(pointer_command_checked(kCmdAllowOutOfBorder));
    gesture({{195, 12}, {230, 12}});
    EXPECT_EQ(at(1), (Point{225, 10}));
    headless().calls.clear();
    pointer_command(kCmdAllowOutOfBorder);
    EXPECT_EQ(at(1), (Point{190, 10}));
    EXPECT_NE(std::find(headless().calls.begin(), headless().calls.end(), "paint_now"),
              headless().calls.end())
        << "the whole view is re-rendered at once";
}

TEST_F(PointerTest, ADropNearALoadedPositionSnapsThere) {
    load("");
    gesture({{12, 12}, {30, 30}});
    EXPECT_EQ(at(1), (Point{30, 30})) << "set 1's loaded position, nearer than the start";
    // Not nearer than where the drag began on both axes: no snap.
    gesture({{32, 32}, {34, 40}});
    EXPECT_EQ(at(1), (Point{32, 38}));
    pointer_command(kCmdAutoAdjust);
    gesture({{34, 40}, {12, 12}});
    EXPECT_EQ(at(1), (Point{10, 10})) << "auto adjust off";
}

TEST_F(PointerTest, UndoAndRedoWorkPerSet) {
    load("");
    pointer_command(kCmdAutoAdjust); // no snapping in the way
    gesture({{12, 12}, {62, 42}});   // first drag: (10,10) -> (60,40)
    gesture({{62, 42}, {102, 2}});   // second: -> (100, 0)
    ASSERT_EQ(at(1), (Point{100, 0}));
    switch_set(kCmdSet0 + 1);
    const Point in_set1 = at(1);
    pointer_command(kCmdUndo);
    EXPECT_EQ(at(1), in_set1) << "set 1 has no history";
    switch_set(kCmdSet0);
    pointer_command(kCmdUndo);
    EXPECT_EQ(at(1), (Point{60, 40}));
    pointer_command(kCmdRedo);
    EXPECT_EQ(at(1), (Point{100, 0}));
    pointer_command(kCmdUndo);
    pointer_command(kCmdUndo);
    EXPECT_EQ(at(1), (Point{10, 10}));
    pointer_command(kCmdUndo); // at the sentinel: nothing
    EXPECT_EQ(at(1), (Point{10, 10}));
    // A new drag cuts the redo path off.
    gesture({{12, 12}, {22, 12}});
    pointer_command(kCmdRedo);
    EXPECT_EQ(at(1), (Point{20, 10}));
    // Ignored during a drag; a click without a move records nothing.
    View_OnLButtonDown(22, 12, kKeyLButton);
    pointer_command(kCmdUndo);
    EXPECT_EQ(at(1), (Point{20, 10}));
    View_OnLButtonUp();
    pointer_command(kCmdUndo);
    EXPECT_EQ(at(1), (Point{10, 10}));
}

TEST_F(PointerTest, InitialPositionPutsTheCurrentSetBack) {
    load("");
    gesture({{12, 12}, {62, 42}});
    gesture({{55, 15}}); // fixed, untouched
    pointer_command(kCmdInitialPosition);
    EXPECT_EQ(at(1), (Point{10, 10}));
}

TEST_F(PointerTest, DraggingEmptySpacePansTheGrabbedPointBackUnderThePointer) {
    for (uint32_t z : {4u, 8u, 2u}) {
        SCOPED_TRACE(z);
        load("");
        ASSERT_TRUE(z == 4 || zoom_set(z));
        fit_frame(100, 50, false); // a view smaller than the playfield
        scroll_request(false, kScrollThumbTrack, 20 * view.zoom_factor);
        scroll_request(true, kScrollThumbTrack, 10 * view.zoom_factor);
        const Point grabbed = client_to_playfield(60, 30);
        ASSERT_EQ(hit_test(grabbed.x, grabbed.y), nullptr);
        View_OnLButtonDown(60, 30, kKeyLButton);
        View_OnMouseMove(44, 22, kKeyLButton);
        EXPECT_EQ(client_to_playfield(44, 22), grabbed);
        View_OnMouseMove(64, 26, kKeyLButton);
        EXPECT_EQ(client_to_playfield(64, 26), grabbed);
        View_OnLButtonUp();
        zoom_set(4);
    }
}

TEST_F(PointerTest, AutoScrollFollowsTheObjectAndMovesThePointerBack) {
    load("");
    fit_frame(100, 60, false);
    static Point warped;
    warped = {};
    view_hooks.move_pointer = [](int32_t dx, int32_t dy) {
        warped.x += dx;
        warped.y += dy;
    };
    View_OnLButtonDown(12, 12, kKeyLButton);
    View_OnMouseMove(80, 12, kKeyLButton); // the right edge 88 passes the page
    const int32_t page = scroll_state.h.page;
    EXPECT_EQ(scroll_state.h.pos, std::min(68, 78 + 10 - page));
    EXPECT_EQ(warped.x, -scroll_state.h.pos);
    View_OnLButtonUp();
    // Off: nothing scrolls.
    pointer_command(kCmdAutoScroll);
    const int32_t pos = scroll_state.h.pos;
    gesture({{80 - pos, 12}, {90 - pos, 12}});
    EXPECT_EQ(scroll_state.h.pos, pos);
}

TEST_F(PointerTest, CollisionsAreSnapshotAtTheCatchAndJudgedOnlyAtTheDrop) {
    load("");
    fkiss_hooks.collision_snapshot = [](DollObject* o) {
        calls.push_back("snapshot " + std::to_string(o->number));
    };
    fkiss_hooks.collision_check = [](DollObject* o) {
        calls.push_back("check " + std::to_string(o->number));
    };
    pointer_command(kCmdAutoAdjust);
    // Passing over object 3 and away, then dropping it onto object 3.
    View_OnLButtonDown(12, 12, kKeyLButton);
    View_OnMouseMove(52, 12, kKeyLButton);
    View_OnMouseMove(92, 12, kKeyLButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"snapshot 1"}));
    View_OnMouseMove(32, 12, kKeyLButton);
    View_OnLButtonUp();
    EXPECT_EQ(calls, (std::vector<std::string>{"snapshot 1", "check 1"}));
    // A fixed object that snaps back is dropped without a judgement.
    calls.clear();
    gesture({{55, 15}, {58, 15}});
    EXPECT_EQ(calls, (std::vector<std::string>{"snapshot 3"}));
}

TEST_F(PointerTest, InRunsOnADropOntoAnotherObjectAndNotOnAPassOver) {
    load(";@in(#1, #3) debug(\"in \")\n");
    collisions_install();
    pointer_command(kCmdAutoAdjust);
    gesture({{12, 12}, {52, 12}, {92, 12}, {32, 12}});
    EXPECT_EQ(g_trace, "") << "passing over object 3 and away";
    gesture({{32, 12}, {52, 14}});
    EXPECT_EQ(g_trace, "in ");
    // Caught while overlapping: dropping it there again raises nothing.
    gesture({{52, 14}, {53, 14}});
    EXPECT_EQ(g_trace, "in ");
}

TEST_F(PointerTest, EscapeAndQuitEndTheDrag) {
    load(tracer(1) + ";@catch(#2) quit()\n");
    static int captures;
    captures = 0;
    view_hooks.capture = [](bool on) { captures += on ? 1 : -1; };
    View_OnLButtonDown(12, 12, kKeyLButton);
    View_OnMouseMove(40, 30, kKeyLButton);
    pointer_cancel();
    EXPECT_EQ(at(1), (Point{10, 10}));
    EXPECT_EQ(g_trace, "press1 catch1 drop1 release1 ");
    EXPECT_EQ(captures, 0);
    EXPECT_EQ(drag.cur_obj, nullptr);
    pointer_command(kCmdUndo);
    EXPECT_EQ(at(1), (Point{10, 10})) << "a cancelled drag is not recorded";

    // "quit" from the catch handler ends the drag at once, before the window closes.
    pointer_install_fkiss_hooks();
    obj(1)->x[0] = 150; // uncover object 2
    View_OnLButtonDown(12, 12, kKeyLButton);
    EXPECT_EQ(drag.cur_obj, nullptr);
    EXPECT_FALSE(drag.button_down);
    View_OnMouseMove(40, 30, kKeyLButton);
    EXPECT_EQ(at(2), (Point{10, 10}));
    EXPECT_EQ(captures, 0);
}

TEST_F(PointerTest, RestackingTheHeldCelInEditMode) {
    load("");
    doll.edit_mode = true;
    Cel* a = cel_named("a.cel");
    Cel* b = cel_named("b.cel");
    // The held cel itself is hit: it goes behind the cel found under it.
    View_OnLButtonDown(12, 12, kKeyLButton);
    ASSERT_EQ(drag.catched_cell, a);
    View_OnRButtonUp(12, 12, kKeyLButton);
    EXPECT_EQ(doll.cels, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->prev, b);
    EXPECT_EQ(a->ordinal, 0);
    EXPECT_TRUE(doll.modified);
    // Another cel is hit: the held cel goes directly in front of it.
    a->ordinal = 1;
    View_OnRButtonUp(12, 12, kKeyLButton);
    EXPECT_EQ(doll.cels, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    View_OnLButtonUp();
}

TEST_F(PointerTest, ShiftingAndMovingCelsKeepObjectsInThePlayfield) {
    load("");
    DollObject* o = obj(1);
    shift_object(o, -50, 5);
    EXPECT_EQ(o->x[0], 0);
    EXPECT_EQ(o->y[0], 15);
    EXPECT_EQ(o->x[1], 0);
    Cel* a = cel_named("a.cel");
    Rect pending;
    set_cel_offset(a, 4, 2, &pending);
    EXPECT_EQ(a->x, 4);
    EXPECT_EQ(o->w, 14);
    EXPECT_EQ(o->min_x, 4);
    EXPECT_TRUE(a->flags & kCelRewriteHead);
    EXPECT_EQ(pending, (Rect{0, 15, 14, 27}));
    pointer_settings.allow_out_of_border = true;
    o->x[2] = -5;
    EXPECT_EQ(keep_in_playfield(o), 0);
}

// ---------------------------------------------------------------------------------------
// The right-click popup and comment formatting

TEST_F(PointerTest, RightClickShowsTheFormattedCommentsWhenNoMascotTakesThem) {
    load("");
    static std::vector<std::string> shown;
    shown.clear();
    view_hooks.popup = [](const PopupMenu& m, int32_t, int32_t) {
        for (const PopupItem& i : m.items) shown.push_back(i.text);
        return PopupOutcome{};
    };
    View_OnRButtonUp(12, 12, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "line"}));
    EXPECT_EQ(headless().calls.front(), "tell_mascot first\nline\\n");
    // Raw: the object item, a separator, the cels with raw comments.
    shown.clear();
    pointer_command(kCmdRawComment);
    View_OnRButtonUp(12, 12, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"オブジェクト #1", "", "a.cel\t\"first\\nline\""}));
    // Nothing under the pointer: no popup.
    shown.clear();
    View_OnRButtonUp(199, 0, 0);
    EXPECT_TRUE(shown.empty());
    // A menu that cannot be destroyed is reported.
    view_hooks.popup = [](const PopupMenu&, int32_t, int32_t) { return PopupOutcome{0, false}; };
    headless().calls.clear();
    View_OnRButtonUp(12, 12, 0);
    EXPECT_EQ(headless().calls.back(), std::string("message_box 2 ") + kPopupDestroyFailed);
}

TEST(CommentFormat, Cases) {
    const std::string long_text(70, 'x');
    struct Case {
        std::string in;
        bool wrap;
        std::string out;
    } cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"\"quoted\" rest", true, "quoted"},
        {"/slashed/x", true, "slashed"},
        {"!a\\\"b!c", true, "a\"b"},
        {"a\\nb", true, "a\nb"},
        {"ab\\tc", true, "ab      c"},
        {"a\\\\b\\qc", true, "a\\b\\qc"},
        {"\x82\xa0\\tz", true, "\x82\xa0      z"},
        {long_text, true, std::string(64, 'x') + "\n" + std::string(6, 'x')},
        {long_text, false, long_text},
        {std::string(65, 'x'), true, std::string(65, 'x')}, // fewer than three follow
        {std::string(300, 'y'), false, std::string(255, 'y')},
    };
    for (const Case& c : cases) EXPECT_EQ(format_comment(c.in, c.wrap), c.out) << c.in;
    // A backslash anywhere turns wrapping off.
    EXPECT_EQ(format_comment(long_text + "\\q", true), long_text + "\\q");
}

// ---------------------------------------------------------------------------------------
// tolven-cli play with pointer input, on the sample doll

std::string play(const std::string& args, int* status) {
    return run_capture(std::string("'") + TOLVEN_CLI + "' play '" + TOLVEN_SOURCE_DIR +
                           "/data/sample' " + args + " 2>&1",
                       status);
}

TEST(PlayPointer, GesturesRunInOrderAndTheRightClickPrintsThePopup) {
    ScratchDir dir;
    int status = -1;
    std::string out = play("--right 180,300 --drag 180,300:100,300:60,290 --ms 50 --right "
                           "60,290 --click 5,5 --dump '" +
                               dir.path + "/d.json'",
                           &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "Shoes\nShoes\n");
    std::string json = run_capture("cat '" + dir.path + "/d.json'", &status);
    EXPECT_NE(json.find("\"number\":5,\"fix\":0,\"fix0\":0,\"body\":0,\"x\":[48,"),
              std::string::npos);
    for (const char* bad :
         {"--click 5", "--drag 1,2:x,3", "--click 1,2 --shift", "--right 1,2:3,4"})
        EXPECT_EQ((play(bad, &status), status), 2) << bad;
}

} // namespace
