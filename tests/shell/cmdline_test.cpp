// Reading the command line, the recent-file line and the open service's execute text.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/doll.h"
#include "model/dollfile.h"
#include "shell/app.h"
#include "shell/cmdline.h"
#include "shell/open_command.h"
#include "shell/recent_line.h"
#include "shell/shell_state.h"
#include "support/doll_files.h"

namespace tolven::shell {
namespace {

namespace fs = std::filesystem;
using tolven::test::ScratchDir;

// The locations from front to back as "D:path" or "A:path".
std::vector<std::string> locations(const Doll& doll) {
    std::vector<std::string> out;
    for (const auto& s : doll.locations)
        out.push_back(s->kind == kStorageArchive ? "A:" + s->archive.path : "D:" + s->folder);
    return out;
}

struct CmdlineCase {
    const char* name;
    std::vector<std::string> tokens; // "@" stands for the scratch folder
    std::string cnf_name;
    std::vector<std::string> locations; // "@" for the scratch folder, "." for the current one
    bool end = false;
    bool debug = false;
    int english = -1; // -1 no switch, 0 Japanese, 1 English
};

class CmdlineTest : public ::testing::TestWithParam<CmdlineCase> {
  protected:
    void SetUp() override {
        dir.write("a.cnf", std::string("(10,10)\n"));
        dir.write("doll.lzh", std::string("x"));
        dir.write("noext", std::string("x"));
        fs::create_directories(dir.path + "/sub");
        old_cwd = fs::current_path();
        fs::current_path(dir.path);
    }
    void TearDown() override { fs::current_path(old_cwd); }
    Doll doll;
    ShellState shell;
    ScratchDir dir;
    fs::path old_cwd;
};

std::string expand(const std::string& s, const std::string& dir) {
    std::string out;
    for (char c : s) out += c == '@' ? dir : std::string(1, c);
    return out;
}

TEST_P(CmdlineTest, ReadsTokens) {
    const CmdlineCase& c = GetParam();
    std::vector<std::string> tokens;
    for (const std::string& t : c.tokens) tokens.push_back(expand(t, dir.path));
    Switches sw;
    CmdlineResult r = read_cmdline(tokens, doll, shell, sw);
    EXPECT_EQ(r == CmdlineResult::kEnd, c.end);
    EXPECT_EQ(shell.cnf_name, c.cnf_name);
    std::vector<std::string> want;
    for (const std::string& l : c.locations)
        want.push_back(l == "D:." ? "D:" + fs::current_path().string() : expand(l, dir.path));
    EXPECT_EQ(locations(doll), want);
    EXPECT_EQ(sw.debug, c.debug);
    EXPECT_EQ(sw.english_set ? int(sw.english) : -1, c.english);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CmdlineTest,
    ::testing::Values(
        CmdlineCase{"archive_alone", {"@/doll.lzh"}, "*.cnf", {"A:@/doll.lzh"}},
        CmdlineCase{"archive_upper_case", {"@/DOLL.LZH"}, "*.cnf", {"A:@/DOLL.LZH"}},
        CmdlineCase{"folder", {"@/sub"}, "*.cnf", {"D:@/sub"}},
        CmdlineCase{"missing_folder_with_separator", {"@/gone/"}, "*.cnf", {"D:@/gone"}},
        CmdlineCase{"missing_folder_with_backslash", {"@/gone\\"}, "*.cnf", {"D:@/gone"}},
        CmdlineCase{"full_configuration_path", {"@/a.cnf"}, "a.cnf", {"D:@"}},
        CmdlineCase{"bare_name_gets_cnf", {"a"}, "a.cnf", {"D:."}},
        CmdlineCase{"bare_name_that_exists_stays", {"noext"}, "noext", {"D:."}},
        CmdlineCase{"two_configurations_last_wins",
                    {"@/sub/x.cnf", "@/a.cnf"},
                    "a.cnf",
                    {"D:@", "D:@/sub"}},
        CmdlineCase{"nothing", {}, "", {}},
        CmdlineCase{"switches_only", {"-d", "/e"}, "", {}, false, true, 1},
        // The bottom-up image switch of old is still accepted and changes nothing.
        CmdlineCase{"nodibsection_is_ignored", {"-nodibsection", "/NODIBSECTION"}, "", {}},
        CmdlineCase{"debug_words", {"-debug", "/Dump", "--debug"}, "", {}, false, true},
        CmdlineCase{"e_then_j", {"-e", "-J"}, "", {}, false, false, 0},
        CmdlineCase{"j_then_e", {"/j", "/English"}, "", {}, false, false, 1},
        CmdlineCase{"uninst_ends_reading", {"-UNINST", "@/doll.lzh"}, "", {}, true},
        CmdlineCase{
            "switch_after_path", {"@/doll.lzh", "-e"}, "*.cnf", {"A:@/doll.lzh"}, false, false, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// What the viewer names on standard error before it starts: the first switch that means
// nothing (the run then ends), and every named path that does not exist.
TEST_F(CmdlineTest, UnknownSwitchesAndMissingPaths) {
    struct Case {
        std::vector<std::string> tokens; // "@" stands for the scratch folder
        std::string unknown;
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {{"-nodib"}, "-nodib", {}},
        {{"--bogus", "-x", "-e"}, "--bogus", {}},
        {{"-"}, "-", {}},
        {{"/bogus"}, "/bogus", {}},
        {{"-nodibsection", "--debug", "-e", "/J", "-dump"}, "", {}},
        {{"@/a.cnf", "@/doll.lzh", "@/sub", "a", "noext"}, "", {}},
        {{"@/gone/", "@/gone\\"}, "", {"@/gone/", "@/gone\\"}},
        {{"@/gone.lzh", "@/gone.cnf", "@/sub/x"}, "", {"@/gone.lzh", "@/gone.cnf", "@/sub/x.cnf"}},
        {{"gone"}, "", {"gone.cnf"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tokens, missing;
        for (const std::string& t : c.tokens) tokens.push_back(expand(t, dir.path));
        for (const std::string& m : c.missing) missing.push_back(expand(m, dir.path));
        Doll d;
        Switches sw;
        read_cmdline(tokens, d, shell, sw);
        EXPECT_EQ(sw.unknown, c.unknown) << c.tokens[0];
        EXPECT_EQ(sw.missing, missing) << c.tokens[0];
    }
}

TEST(StartupTest, NotepadModeOnlyForExactlyThatWord) {
    EXPECT_TRUE(is_message_window_command_line({"notepad"}));
    EXPECT_FALSE(is_message_window_command_line({"Notepad"}));
    EXPECT_FALSE(is_message_window_command_line({"notepad", "x"}));
    EXPECT_FALSE(is_message_window_command_line({}));
}

TEST(StartupTest, DisplayScaleIsPowerOfTwoOfDpiOver96) {
    const std::pair<double, uint32_t> cases[] = {{0, 1},   {72, 1},   {96, 1},   {191, 1},
                                                 {192, 2}, {288, 4},  {384, 4},  {480, 8},
                                                 {768, 8}, {864, 16}, {9600, 16}};
    for (auto [dpi, scale] : cases) EXPECT_EQ(display_scale_for(dpi), scale) << dpi;
}

TEST(RecentLineTest, QuotesLocationsWithSpacesAndSplitsBack) {
    Doll doll;
    storage_push_front(doll, "/dolls/my dolls/a.lzh", kStorageArchive, 0);
    storage_push_front(doll, "/tmp/inner.lzh", kStorageArchive, 1); // a temporary copy
    storage_push_front(doll, "/plain", kStorageFolder, 0);
    std::string line = build_recent_line(doll, "my doll.cnf");
    EXPECT_EQ(line, "\"/dolls/my dolls/a.lzh\" /plain \"my doll.cnf\"");
    EXPECT_EQ(split_cmdline(line),
              (std::vector<std::string>{"/dolls/my dolls/a.lzh", "/plain", "my doll.cnf"}));
    EXPECT_EQ(split_cmdline("  a\t\"b c\"  d "), (std::vector<std::string>{"a", "b c", "d"}));
    EXPECT_EQ(split_cmdline("\"open"), (std::vector<std::string>{"open"}));
}

// One archive is one entry: the name after it, which reopening does not use, is left out.
TEST(RecentLineTest, AnArchiveIsOneEntryWithoutItsPattern) {
    Doll doll;
    storage_push_front(doll, "/dolls/hatter.lzh", kStorageArchive, 0);
    EXPECT_EQ(build_recent_line(doll, "*.cnf"), "/dolls/hatter.lzh");
    EXPECT_EQ(build_recent_line(doll, "1hatter.cnf"), "/dolls/hatter.lzh");
    const std::pair<const char*, const char*> cases[] = {
        {"/dolls/hatter.lzh *.cnf", "/dolls/hatter.lzh"},
        {"/dolls/hatter.lzh 1hatter.cnf", "/dolls/hatter.lzh"},
        {"\"/my dolls/a.LZH\" \"my doll.cnf\"", "\"/my dolls/a.LZH\""},
        {"/dolls/hatter.lzh", "/dolls/hatter.lzh"},
        {"/dolls/sub doll.cnf", "/dolls/sub doll.cnf"},
        {"/dolls/a.lzh /dolls/sub x.cnf", "/dolls/a.lzh /dolls/sub x.cnf"},
    };
    for (auto [line, normal] : cases) EXPECT_EQ(recent_line_normal(line), normal) << line;
}

TEST(OpenCommandTest, BareAndQuotedPaths) {
    struct Case {
        const char* text;
        const char* path; // none: not processed
    };
    const Case cases[] = {
        {"[open(/dolls/a.lzh)]", "/dolls/a.lzh"},
        {"[open(/dolls/a.lzh)", "/dolls/a.lzh"},
        {"[open(/dolls/a.lzh) anything after", "/dolls/a.lzh"},
        {"[open(\"/my dolls/a.lzh\")]", "/my dolls/a.lzh"},
        {"[open(\"/say \"\"hi\"\".cnf\")]", "/say \"hi\".cnf"},
        {"[open(\"\")]", ""},
        {"[open()]", ""},
        {"[open /dolls/a.lzh)]", nullptr},
        {"[open(/dolls/a,b.lzh)]", nullptr}, // a bare path ends at ","
        {"[open(/dolls/a.lzh", nullptr},
        {"[open(\"/unclosed)]", nullptr},
        {"[OPEN(/a)]", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> p = parse_open_command(c.text);
        if (c.path) {
            ASSERT_TRUE(p.has_value()) << c.text;
            EXPECT_EQ(*p, c.path) << c.text;
        } else {
            EXPECT_FALSE(p.has_value()) << c.text;
        }
    }
}

} // namespace
} // namespace tolven::shell
