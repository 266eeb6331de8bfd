// The script parser: the keyword table, every keyword's argument rule, the warnings.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "fkiss/keywords.h"
#include "fkiss/parser.h"
#include "model/messages.h"
#include "script_doll.h"
#include "support/load_doll.h"

namespace tolven::test {
namespace {

// ---------------------------------------------------------------------------------------
// The keyword table

TEST(KeywordTable, EveryRowIsFoundByItsWordAndClassifiedByItsCode) {
    std::set<int> codes;
    int events = 0, extended = 0, actions = 0;
    for (const FkissKeyword& k : fkiss_keywords) {
        EXPECT_EQ(fkiss_keyword_find(k.word, false), &k) << k.word;
        EXPECT_EQ(fkiss_keyword_find(k.word, true), &k) << k.word;
        std::string upper = k.word;
        for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
        EXPECT_EQ(fkiss_keyword_find(upper, false), &k) << upper;
        EXPECT_EQ(fkiss_keyword_find(upper, true), nullptr) << upper;
        EXPECT_TRUE(codes.insert(k.code).second) << k.word;
        if (fkiss_is_event(k.code)) {
            ++events;
            if (fkiss_is_extended(k.code)) ++extended;
            EXPECT_FALSE(fkiss_is_action(k.code));
        } else {
            EXPECT_TRUE(fkiss_is_action(k.code)) << k.word;
            EXPECT_GE(k.code, 532);
            EXPECT_LE(k.code, 562);
            ++actions;
        }
        int n = 0;
        while (n < 4 && k.types[n] != kTypeEnd) ++n;
        EXPECT_LE(n, 3) << k.word;
    }
    EXPECT_EQ(events, 25);
    EXPECT_EQ(extended, 10);
    EXPECT_EQ(actions, 31);
    EXPECT_EQ(fkiss_keyword_find("presss", false), nullptr);
    EXPECT_EQ(fkiss_keyword_find("", false), nullptr);
}

// ---------------------------------------------------------------------------------------
// Events

struct EventCase {
    const char* line;
    int16_t code;
    bool extended;
    int16_t kind;
    const char* target; // "#n", a cel name, or none
    int32_t number;     // number events
    int16_t second_kind;
    const char* second;
};

const EventCase kEventCases[] = {
    {"never()", kEvNever, false, kArgNone, nullptr, 0, kArgNone, nullptr},
    {"initialize()", kEvInitialize, false, kArgNone, nullptr, 0, kArgNone, nullptr},
    {"begin()", kEvBegin, false, kArgNone, nullptr, 0, kArgNone, nullptr},
    {"end()", kEvEnd, false, kArgNone, nullptr, 0, kArgNone, nullptr},
    {"alarm(12)", kEvAlarm, false, kArgNumber, nullptr, 12, kArgNone, nullptr},
    {"press(#1)", kEvPress, false, kArgObject, "#1", 0, kArgNone, nullptr},
    {"release(\"A.CEL\")", kEvRelease, false, kArgCel, "a.cel", 0, kArgNone, nullptr},
    {"catch( #2 )", kEvCatch, false, kArgObject, "#2", 0, kArgNone, nullptr},
    {"drop(\"b.cel\")", kEvDrop, false, kArgCel, "b.cel", 0, kArgNone, nullptr},
    {"fixcatch(#3)", kEvFixCatch, false, kArgObject, "#3", 0, kArgNone, nullptr},
    {"fixdrop(#3)", kEvFixDrop, false, kArgObject, "#3", 0, kArgNone, nullptr},
    {"unfix(\"f.cel\")", kEvUnfix, false, kArgCel, "f.cel", 0, kArgNone, nullptr},
    {"set( -2)", kEvSet, false, kArgNumber, nullptr, -2, kArgNone, nullptr},
    {"col(3)", kEvCol, false, kArgNumber, nullptr, 3, kArgNone, nullptr},
    {"version(3)", kEvVersion, false, kArgNumber, nullptr, 3, kArgNone, nullptr},
    {"in(#0, #1)", kEvIn, true, kArgObject, "#0", 0, kArgObject, "#1"},
    {"out(#0,\"b.cel\")", kEvOut, true, kArgObject, "#0", 0, kArgCel, "b.cel"},
    {"leftside(\"a.cel\" , #1)", kEvLeftSide, true, kArgCel, "a.cel", 0, kArgObject, "#1"},
    {"rightside(#0)", kEvRightSide, true, kArgObject, "#0", 0, kArgNone, nullptr},
    {"upside(#0,#1)", kEvUpSide, true, kArgObject, "#0", 0, kArgObject, "#1"},
    {"downside(#0,#1)", kEvDownSide, true, kArgObject, "#0", 0, kArgObject, "#1"},
    {"stillin(#0,#1)", kEvStillIn, true, kArgObject, "#0", 0, kArgObject, "#1"},
    {"stillout(#0,#1)", kEvStillOut, true, kArgObject, "#0", 0, kArgObject, "#1"},
    {"collide(\"a.cel\",\"b.cel\")", kEvCollide, true, kArgCel, "a.cel", 0, kArgCel, "b.cel"},
    {"apart(#0,#1)", kEvApart, true, kArgObject, "#0", 0, kArgObject, "#1"},
};

void expect_target(int16_t kind, const void* ptr, const char* want) {
    if (!want) {
        EXPECT_EQ(ptr, nullptr);
        return;
    }
    if (kind == kArgObject) {
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(static_cast<const DollObject*>(ptr)->number, std::stoi(want + 1));
    } else {
        ASSERT_EQ(kind, kArgCel);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(static_cast<const Cel*>(ptr)->name, want);
    }
}

class ParseTest : public ScriptTest {};

TEST_F(ParseTest, EveryEventIsStoredOnItsListWithItsArguments) {
    Doll& doll = test_stage().doll;
    for (const EventCase& c : kEventCases) {
        SCOPED_TRACE(c.line);
        LoadRun run = load(std::string(";@") + c.line + "\n");
        EXPECT_TRUE(run.messages.empty()) << run.warning_text;
        FkissEvent* ev = c.extended ? doll.extended_event_list : doll.event_list;
        EXPECT_EQ(c.extended ? doll.event_list : doll.extended_event_list, nullptr);
        ASSERT_NE(ev, nullptr);
        EXPECT_EQ(ev->next, nullptr);
        EXPECT_EQ(ev->code, c.code);
        EXPECT_EQ(ev->target_kind, c.kind);
        if (c.kind == kArgNumber)
            EXPECT_EQ(ev->target_number, c.number);
        else
            expect_target(ev->target_kind, ev->target_ptr, c.target);
        EXPECT_EQ(ev->second_kind, c.second_kind);
        expect_target(ev->second_kind, ev->second_target, c.second);
        EXPECT_EQ(ev->overlap_state, 0u);
        EXPECT_EQ(doll.last_event_code, c.code);
    }
}

// ---------------------------------------------------------------------------------------
// Actions

struct ActionCase {
    const char* line;
    int16_t code;
    int16_t kind;       // kArgNone: not stored
    const char* target; // "#n" or a cel name for cel and object kinds, the text for text kinds
    int32_t number;
    int16_t value1, value2;
    const char* second;
};

const ActionCase kActionCases[] = {
    {"nop()", kAcNop, kArgNone, nullptr, 0, 0, 0, nullptr},
    {"debug(\"a\\tb\\n\\\"c\\\\\")", kAcDebug, kArgText, "a\tb\n\"c\\", 0, 0, 0, nullptr},
    {"shell(\"ls -l\")", kAcShell, kArgText, "ls -l", 0, 0, 0, nullptr},
    {"notify(\"hi\")", kAcNotify, kArgText, "hi", 0, 0, 0, nullptr},
    {"notify( \"hi\")", kAcNotify, kArgText, "", 0, 0, 0, nullptr},
    {"unmap(#1)", kAcUnmap, kArgObject, "#1", 0, 0, 0, nullptr},
    {"map(\"C1.CEL\")", kAcMap, kArgCel, "c1.cel", 0, 0, 0, nullptr},
    {"altmap(\"b.cel\")", kAcAltMap, kArgCel, "b.cel", 0, 0, 0, nullptr},
    {"timer(3, 100)", kAcTimer, kArgNumber, nullptr, 3, 100, 0, nullptr},
    {"timer(3,70000)", kAcTimer, kArgNumber, nullptr, 3, 70000 - 65536, 0, nullptr},
    {"timer(0x10, 010)", kAcTimer, kArgNumber, nullptr, 16, 8, 0, nullptr},
    {"timer(3)", kAcTimer, kArgNone, nullptr, 0, 0, 0, nullptr},
    {"randomtimer(1, 50, 200)", kAcRandomTimer, kArgNumber, nullptr, 1, 50, 200, nullptr},
    {"randomtimer(1, 50, 0)", kAcRandomTimer, kArgNumber, nullptr, 1, 50, 1, nullptr},
    {"randomtimer(1, 50, 65536)", kAcRandomTimer, kArgNumber, nullptr, 1, 50, 1, nullptr},
    {"randomtimer(1, 50)", kAcRandomTimer, kArgNone, nullptr, 0, 0, 0, nullptr},
    {"move(#1, -5, 7)", kAcMove, kArgObject, "#1", 0, -5, 7, nullptr},
    {"move(\"c3.cel\", 1, 2)", kAcMove, kArgObject, "#2", 0, 1, 2, nullptr},
    {"move(#1, 5)", kAcMove, kArgNone, nullptr, 0, 0, 0, nullptr},
    {"move(1, 5, 6)", kAcMove, kArgNone, nullptr, 0, 0, 0, nullptr},
    {"changeset(4)", kAcChangeSet, kArgNumber, nullptr, 4, 0, 0, nullptr},
    {"changeset()", kAcChangeSet, kArgNumber, nullptr, 0, 0, 0, nullptr},
    {"changecol(2)", kAcChangeCol, kArgNumber, nullptr, 2, 0, 0, nullptr},
    {"transparent(\"a.cel\", 120)", kAcTransparent, kArgCel, "a.cel", 0, 120, 0, nullptr},
    {"transparent(#2, -30)", kAcTransparent, kArgObject, "#2", 0, -30, 0, nullptr},
    {"transparent(\"a.cel\")", kAcTransparent, kArgCel, "a.cel", 0, 0, 0, nullptr},
    {"quit()", kAcQuit, kArgBare, nullptr, 0, 0, 0, nullptr},
    {"movebyx(#1, #0, 10)", kAcMoveByX, kArgObject, "#1", 0, 0, 10, "#0"},
    {"movebyy(\"b.cel\", \"c2.cel\", -3)", kAcMoveByY, kArgObject, "#1", 0, 0, -3, "#2"},
    {"movebyx(#1 #0, 10)", kAcMoveByX, kArgNone, nullptr, 0, 0, 0, nullptr},
    {"movebyx(#1, #0)", kAcMoveByX, kArgNone, nullptr, 0, 0, 0, nullptr},
    {"moveto(#3, 40, 50)", kAcMoveTo, kArgObject, "#3", 0, 40, 50, nullptr},
    {"music(\"\")", kAcMusic, kArgText, "", 0, 0, 0, nullptr},
    {"iffixed(#3, 2, 100)", kAcIfFixed, kArgObject, "#3", 0, 2, 100, nullptr},
    {"ifmapped(\"a.cel\", 2, 100)", kAcIfMapped, kArgCel, "a.cel", 0, 2, 100, nullptr},
    {"ifmoved(#0, -1, 65535)", kAcIfMoved, kArgObject, "#0", 0, -1, -1, nullptr},
    {"ifnotfixed(\"f.cel\", 2, 100)", kAcIfNotFixed, kArgCel, "f.cel", 0, 2, 100, nullptr},
    {"ifnotmapped(#0, 2, 100)", kAcIfNotMapped, kArgObject, "#0", 0, 2, 100, nullptr},
    {"ifnotmoved(#0, 2)", kAcIfNotMoved, kArgNone, nullptr, 0, 0, 0, nullptr},
    {"moverandx(#0, -10, 10)", kAcMoveRandX, kArgObject, "#0", 0, -10, 10, nullptr},
    {"moverandy(#0, 0, 10)", kAcMoveRandY, kArgObject, "#0", 0, 0, 10, nullptr},
    {"movetorand(\"a.cel\")", kAcMoveToRand, kArgObject, "#0", 0, 0, 0, nullptr},
    {"setfix(#3, 0)", kAcSetFix, kArgObject, "#3", 0, 0, 0, nullptr},
    {"setfix( #3, 7)", kAcSetFix, kArgNone, nullptr, 0, 0, 0, nullptr},
    {"setfix(#9, 7)", kAcSetFix, kArgNone, nullptr, 0, 0, 0, nullptr},
};

TEST_F(ParseTest, EveryActionFollowsItsArgumentRule) {
    Doll& doll = test_stage().doll;
    for (const ActionCase& c : kActionCases) {
        SCOPED_TRACE(c.line);
        load(std::string(";@press(#0)\n;@ ") + c.line + "\n");
        FkissEvent* ev = doll.event_list;
        ASSERT_NE(ev, nullptr);
        if (c.kind == kArgNone) {
            EXPECT_EQ(ev->actions, nullptr);
            continue;
        }
        ASSERT_NE(ev->actions, nullptr);
        const FkissAction& a = *ev->actions;
        EXPECT_EQ(a.next, nullptr);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.arg_kind, c.kind);
        if (c.kind == kArgText) {
            ASSERT_NE(a.arg_text, nullptr);
            EXPECT_EQ(std::string(a.arg_text), c.target);
        } else if (c.kind == kArgNumber) {
            EXPECT_EQ(a.arg_number, c.number);
        } else if (c.kind != kArgBare) {
            expect_target(a.arg_kind, a.arg_ptr, c.target);
        }
        EXPECT_EQ(a.value1, c.value1);
        EXPECT_EQ(a.value2, c.value2);
        if (c.second)
            expect_target(kArgObject, a.second, c.second);
        else
            EXPECT_EQ(a.second, nullptr);
    }
}

TEST_F(ParseTest, SoundNamesAreResolvedThroughTheDollsStorage) {
    Doll& doll = test_stage().doll;
    load(";@press(#0) sound(\"A.CEL\") sound(\"gone.wav\") music(\"\")\n");
    ASSERT_EQ(count_actions(doll.event_list), 3);
    FkissAction* a = doll.event_list->actions;
    EXPECT_EQ(std::string(a->arg_text), dir.path + "/a.cel");
    EXPECT_EQ(std::string(a->next->arg_text), "gone.wav");
    EXPECT_EQ(std::string(a->next->next->arg_text), "");
}

TEST_F(ParseTest, CatchDropAndUnfixEventsRaiseNamedMaxFix) {
    Doll& doll = test_stage().doll;
    load(";@press(#3)\n");
    EXPECT_EQ(doll.named_max_fix, 0);
    load(";@drop(\"f.cel\")\n");
    EXPECT_EQ(doll.named_max_fix, 5);
    load(";@unfix(#3)\n");
    EXPECT_EQ(doll.named_max_fix, 5);
}

TEST_F(ParseTest, WindowsizeAndViewportSetStrictModeOnlyWhenStored) {
    Doll& doll = test_stage().doll;
    load(";@begin() windowsize(10)\n;@PRESS(#0)\n");
    EXPECT_FALSE(doll.strict_mode);
    EXPECT_EQ(count_events(doll.event_list), 2);

    LoadRun run = load(";@begin() viewport(1, 2)\n;@PRESS(#0) press(#1)\n;@Press(#2)\n");
    EXPECT_TRUE(doll.strict_mode);
    // Capitals are unknown words once strict: only the lower-case event on line 2 is stored.
    EXPECT_EQ(count_events(doll.event_list), 2);
    ASSERT_EQ(run.messages.size(), 2u);
    EXPECT_EQ(run.messages[0].text, "未知のfkiss命令です: PRESS");
    EXPECT_EQ(run.messages[1].text, "未知のfkiss命令です: Press");
}

TEST_F(ParseTest, MapOfAnObjectIsRefusedInStrictMode) {
    Doll& doll = test_stage().doll;
    LoadRun run =
        load(";@begin() windowsize(1, 1)\n;@ unmap(#1) unmap(\"a.cel\") transparent(#1, 5)\n");
    ASSERT_EQ(run.codes(), std::vector<int32_t>{kWarnObjectMap});
    ASSERT_EQ(count_actions(doll.event_list), 3);
    EXPECT_EQ(doll.event_list->actions->next->code, kAcUnmap);
    EXPECT_EQ(doll.event_list->actions->next->next->code, kAcTransparent);
}

// ---------------------------------------------------------------------------------------
// Lines, lists and warnings

TEST_F(ParseTest, ActionsJoinTheNearestEventBeforeThemAcrossLines) {
    Doll& doll = test_stage().doll;
    load(";@press(#3) unmap(\"a.cel\") map(\"b.cel\")\n"
         ";@timer(1, 10)\n"
         ";@in(#0, #1) unmap(\"a.cel\") press(#1) map(\"a.cel\") ; comment: timer(2, 5)\n"
         ";@ move(#0, 1, 1)\n");
    ASSERT_EQ(count_events(doll.event_list), 2);
    ASSERT_EQ(count_events(doll.extended_event_list), 1);
    FkissEvent* first = doll.event_list;
    ASSERT_EQ(count_actions(first), 3);
    EXPECT_EQ(first->actions->next->next->code, kAcTimer);
    EXPECT_EQ(count_actions(doll.extended_event_list), 1);
    FkissEvent* second = first->next;
    ASSERT_EQ(count_actions(second), 2);
    EXPECT_EQ(second->actions->code, kAcMap);
    EXPECT_EQ(second->actions->next->code, kAcMove);
    EXPECT_EQ(doll.event_list_tail, second);
}

TEST_F(ParseTest, TheReturnedPositionIsTheCommentOrTheLineEnd) {
    Doll& doll = test_stage().doll;
    load(";@begin()\n");
    const char* line = ";@ map(\"a.cel\") ; map(\"b.cel\")";
    const char* stop = fkiss_parse_line(doll, line);
    EXPECT_STREQ(stop, "; map(\"b.cel\")");
    EXPECT_EQ(count_actions(doll.event_list), 1);
    const char* plain = ";@ map(\"a.cel\")\n";
    EXPECT_EQ(fkiss_parse_line(doll, plain), plain + std::strlen(plain));
    const char* stopped = ";@ map(\"a.cel\") 12 ; x";
    EXPECT_EQ(fkiss_parse_line(doll, stopped), stopped + std::strlen(stopped));
    EXPECT_EQ(doll.pending_code, kWarnExtEvent);
    doll.pending_code = 0;
}

struct WarningCase {
    const char* script;
    std::vector<int32_t> codes;
    std::vector<std::string> texts;
    int events;  // events stored on event_list
    int actions; // actions of its first event
};

const WarningCase kWarningCases[] = {
    {";@timer(1, 100)\n",
     {kWarnActionNoEvent},
     {"アクションに対応するイベントがありません。"},
     0,
     0},
    {";@begin() 5\n", {kWarnExtEvent}, {"拡張イベントを解釈できません。"}, 1, 0},
    {";@begin(\n", {kWarnExtEventParen}, {"拡張イベントコマンドの()が閉じていません。"}, 1, 0},
    // The missing ')' consumes the 'm'; "ap" is then an unknown word reported at once, while
    // the line's pending warning is reported when the line is done.
    {";@begin( map(\"a.cel\")\n",
     {kWarnUnknownFkiss, kWarnExtEventParen},
     {"未知のfkiss命令です: ap", "拡張イベントコマンドの()が閉じていません。"},
     1,
     0},
    {";@begin() frob(1, 2) map(\"a.cel\")\n",
     {kWarnUnknownFkiss},
     {"未知のfkiss命令です: frob"},
     1,
     1},
    {";@press(#42) map(\"a.cel\")\n", {kWarnNoObject}, {"オブジェクト#42は存在しません。"}, 1, 1},
    {";@press(\"zz.cel\")\n", {kWarnNoCel}, {"セル\"zz.cel\"は存在しません。"}, 1, 0},
    {";@begin() map( #1)\n",
     {kWarnNoCel, kWarnExtEvent},
     {"セル\"\"は存在しません。", "拡張イベントを解釈できません。"},
     1,
     0},
    {";@begin() unmap(#42)\n", {kWarnNoObject}, {"オブジェクト#42は存在しません。"}, 1, 0},
    {";@begin() transparent(#42, 5) transparent(\"zz.cel\", 5)\n",
     {kWarnNoCel},
     {"セル\"zz.cel\"は存在しません。"},
     1,
     0},
    // A pending warning stops the line at the next event, which is not stored.
    {";@begin() map(\"a.cel\"( end()\n",
     {kWarnExtEventParen},
     {"拡張イベントコマンドの()が閉じていません。"},
     1,
     1},
    // An event that stopped its line leaves no event for the actions that follow.
    {";@begin() map(\"a.cel\"( press(#0)\n;@map(\"b.cel\")\n",
     {kWarnExtEventParen, kWarnActionNoEvent},
     {"拡張イベントコマンドの()が閉じていません。", "アクションに対応するイベントがありません。"},
     1,
     1},
    {";@ begin() map(\"a.cel\"\x81\x40)\n", {}, {}, 1, 1},
};

TEST_F(ParseTest, WarningsCarryTheirCodesAndExactTexts) {
    Doll& doll = test_stage().doll;
    for (const WarningCase& c : kWarningCases) {
        SCOPED_TRACE(c.script);
        LoadRun run = load(c.script);
        EXPECT_EQ(run.codes(), c.codes) << run.warning_text;
        std::vector<std::string> texts;
        for (const Reported& r : run.messages) texts.push_back(r.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(count_events(doll.event_list), c.events);
        EXPECT_EQ(count_actions(doll.event_list), c.actions);
    }
}

TEST_F(ParseTest, PressOnAMissingObjectStoresAnEventWithoutTarget) {
    Doll& doll = test_stage().doll;
    LoadRun run = load(";@press(#42) unmap(\"a.cel\")\n");
    ASSERT_NE(doll.event_list, nullptr);
    EXPECT_EQ(doll.event_list->target_kind, kArgNone);
    EXPECT_EQ(doll.event_list->target_ptr, nullptr);
    EXPECT_EQ(count_actions(doll.event_list), 1);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].line, 13); // the line of the script, after 11 doll lines
}

TEST_F(ParseTest, EventHandlerSwitchesScriptsOnOnlyAsWritten) {
    Doll& doll = test_stage().doll;
    std::string cels = kScriptDollCels;
    LoadRun blank = load_script_cnf(dir.path, cels + ";@ EventHandler\n;@begin()\n");
    EXPECT_TRUE(doll.fkiss_enabled);
    EXPECT_EQ(blank.codes(), std::vector<int32_t>{kWarnEventHandlerBlank});
    EXPECT_EQ(blank.messages[0].text, ";@とEventHandlerの間に空白があります。");
    EXPECT_EQ(count_events(doll.event_list), 1);

    LoadRun lower = load_script_cnf(dir.path, cels + ";@eventhandler\n;@begin()\n");
    EXPECT_FALSE(doll.fkiss_enabled);
    EXPECT_TRUE(lower.messages.empty());
    EXPECT_EQ(doll.event_list, nullptr);

    LoadRun before = load_script_cnf(dir.path, cels + ";@begin()\n;@EventHandler\n");
    EXPECT_TRUE(doll.fkiss_enabled);
    EXPECT_EQ(doll.event_list, nullptr);

    LoadRun off = load_script_cnf(dir.path, cels + ";@ EventHandler\n;@begin()\n", true);
    EXPECT_FALSE(doll.fkiss_enabled);
    EXPECT_TRUE(off.messages.empty());
    EXPECT_EQ(doll.event_list, nullptr);
}

TEST_F(ParseTest, ArbitraryLinesNeverReadPastTheirEnd) {
    Doll& doll = test_stage().doll;
    load(";@begin()\n");
    const char* lines[] = {";@",       ";@(",           ";@map(\"", ";@map(\"a\\",  ";@timer(0x",
                           ";@move(#", ";@movebyx(#0,", ";@in(#0,", ";@setfix(#3,", ";@debug(\"\\"};
    for (const char* l : lines) {
        const char* stop = fkiss_parse_line(doll, l);
        EXPECT_EQ(stop, l + std::strlen(l)) << l;
        doll.pending_code = 0;
    }
}

} // namespace
} // namespace tolven::test
