// tolven-cli's options where a user can go wrong: a set the doll does not use, a cel listed on
// several lines, the script author's trace, and every option in the README.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/doll_files.h"

namespace tolven {
namespace {

using test::Bytes;

// Standard output and standard error of a run, apart.
struct Outcome {
    std::string out, err;
    int status = -1;
};

class CliOptions : public ::testing::Test {
  protected:
    test::ScratchDir dir;
    Outcome run(const std::string& args) {
        Outcome r;
        std::string err_file = dir.path + "/stderr.txt";
        r.out =
            test::run_capture(std::string(TOLVEN_CLI) + " " + args + " 2>" + err_file, &r.status);
        std::ifstream in(err_file);
        std::stringstream s;
        s << in.rdbuf();
        r.err = s.str();
        return r;
    }
    std::string file_text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void SetUp() override {
        // Two palettes that differ, one cel.
        dir.write("p.kcf", test::kiss_palette(24, 2, 1, Bytes{0, 0, 0, 255, 0, 0}));
        dir.write("q.kcf", test::kiss_palette(24, 2, 1, Bytes{0, 0, 0, 0, 0, 255}));
        dir.write("a.cel", test::kiss_cel(8, 2, 2, 0, 0, Bytes(4, 1)));
    }
};

TEST_F(CliOptions, RenderingASetTheDollDoesNotUseIsAnError) {
    std::string cnf = dir.write("t.cnf", std::string("(8,8)\n%p.kcf\n#1 a.cel :0 2\n$0 0,0\n"
                                                     "$0 1,1\n$0 2,2\n"));
    const std::string png = dir.path + "/out.png";
    Outcome used = run("render " + cnf + " --set 2 -o " + png);
    EXPECT_EQ(used.status, 0) << used.err;
    Outcome unused = run("render " + cnf + " --set 1 -o " + png);
    EXPECT_EQ(unused.status, 2);
    EXPECT_NE(unused.err.find("the doll does not use set 1 (its sets: 0 2); --force renders it"),
              std::string::npos)
        << unused.err;
    std::filesystem::remove(png);
    Outcome forced = run("render " + cnf + " --set 1 --force -o " + png);
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(CliOptions, ACelOnSeveralLinesIsChosenByPaletteOrLine) {
    std::string cnf = dir.write("t.cnf", std::string("(8,8)\n%p.kcf\n%q.kcf\n#1 a.cel *0 :0\n"
                                                     "#2 a.cel *1 :0\n$0 0,0 2,2\n"));
    const std::string out = dir.path + "/cel.png";
    struct Case {
        const char* options;
        int line; // the line used, 0: none matches
    } cases[] = {
        {"", 4},
        {"--palette 1", 5},
        {"--line 5", 5},
        {"--palette 0 --line 4", 4},
        {"--palette 3", 0},
        {"--palette 1 --line 4", 0},
    };
    std::set<std::string> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::filesystem::remove(out);
        Outcome r = run("cel " + cnf + " a.cel " + c.options + " -o " + out);
        if (c.line == 0) {
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find("no line of cel a.cel matches; it is on lines 4 (palette 0), "
                                 "5 (palette 1)"),
                      std::string::npos)
                << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("cel a.cel is on lines 4 (palette 0), 5 (palette 1); using line " +
                             std::to_string(c.line)),
                  std::string::npos)
            << r.err;
        pictures.insert(file_text(out));
    }
    EXPECT_EQ(pictures.size(), 2u) << "the two lines' palettes give two pictures";
    // A name on one line needs no choosing and says nothing.
    dir.write("b.cel", test::kiss_cel(8, 2, 2, 0, 0, Bytes(4, 1)));
    std::string one = dir.write("one.cnf", std::string("(8,8)\n%p.kcf\n#1 b.cel :0\n$0 0,0\n"));
    Outcome r = run("cel " + one + " b.cel -o " + out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(run("cel " + one + " b.cel --line x -o " + out).status, 2) << "a bad number";
}

TEST_F(CliOptions, PlayTraceShowsEachEventAndAction) {
    std::string cnf = dir.write(
        "t.cnf", std::string("(8,8)\n%p.kcf\n#1 a.cel :0\n$0 0,0\n;@EventHandler\n"
                             ";@initialize() timer(1,10)\n"
                             ";@alarm(1) move(#1,5,0) debug(\"moved\\n\") movebyx(#1,#1,2)\n"
                             ";@alarm(2) unmap(\"a.cel\")\n"));
    Outcome r = run("play " + cnf + " --ms 100 --trace");
    EXPECT_EQ(r.status, 0) << r.err;
    // These lines in this order (other kinds of lines may come between them).
    const char* expected[] = {
        "event initialize()",     "action timer(1,10)",         "event alarm(1)",
        "action move(#1,5,0)",    "action debug(\"moved\\n\")", "moved",
        "action movebyx(#1,#1,2)"};
    std::istringstream lines(r.out);
    std::string line;
    size_t next = 0;
    while (next < std::size(expected) && std::getline(lines, line))
        if (line == expected[next]) ++next;
    EXPECT_EQ(next, std::size(expected))
        << "missing: " << expected[std::min(next, std::size(expected) - 1)] << "\n"
        << r.out;
    EXPECT_EQ(r.out.find("alarm(2)"), std::string::npos) << "a handler that never runs";
    EXPECT_EQ(run("play " + cnf + " --ms 100").out.find("event "), std::string::npos)
        << "silent without --trace";
}

// The program's own options: the version, the whole help, one command's help, a wrong option.
TEST_F(CliOptions, VersionHelpAndUnknownOptions) {
    Outcome version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tolven-cli " TOLVEN_TEST_VERSION "\n");
    Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Run 'tolven-cli COMMAND --help' for a command's options"),
              std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("usage: tolven-cli render PATH [--cnf NAME] [--set N [--force]]"),
              std::string::npos)
        << "every command's options are in the whole help";
    for (const char* args : {"render --help", "render doll.cnf -h"}) {
        Outcome one = run(args);
        EXPECT_EQ(one.status, 0) << args;
        EXPECT_EQ(one.out.rfind("usage: tolven-cli render PATH", 0), 0u) << args << one.out;
        EXPECT_EQ(one.out.find("tolven-cli check"), std::string::npos) << "that command alone";
        EXPECT_EQ(one.err, "");
    }
    Outcome bogus = run("--bogus");
    EXPECT_EQ(bogus.status, 2);
    EXPECT_EQ(bogus.err.rfind("tolven-cli: unknown option '--bogus'\n", 0), 0u) << bogus.err;
    Outcome none = run("");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("tolven-cli COMMAND --help"), std::string::npos) << none.err;
}

// What a wrong path says: once, naming the path as it was given, and nothing misleading after.
TEST_F(CliOptions, AWrongPathIsSaidOnceAsGiven) {
    dir.write("garb.lzh", std::string(300, '\x5a'));
    dir.write("t.cnf", std::string("(8,8)\n%p.kcf\n#1 a.cel\n$0 0,0\n"));
    struct Case {
        std::string args;
        std::string out, err; // the whole of each
        int status;
    } cases[] = {
        {"check " + dir.path + "/garb.lzh",
         "Error: " + dir.path + "/garb.lzh: Cannot open the archive file.\n", "", 2},
        {"check " + dir.path + " --cnf nope.cnf", "",
         "tolven-cli: no configuration named nope.cnf\n", 2},
        {"check /nonexist", "Error: /nonexist: File not found.\n", "", 2},
        {"thumbnail /nonexist " + dir.path + "/x.png", "", "Error: /nonexist: File not found.\n",
         1},
    };
    for (const Case& c : cases) {
        Outcome r = run("--lang en " + c.args);
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.status, c.status) << c.args;
    }
}

// Every option a command's usage names is documented in the README.
TEST_F(CliOptions, TheReadmeNamesEveryOptionOfEveryCommand) {
    const std::string readme = file_text(std::string(TOLVEN_SOURCE_DIR) + "/README.md");
    ASSERT_FALSE(readme.empty());
    Outcome help = run("--help");
    std::regex command_re("tolven-cli ([a-z]+) ");
    std::set<std::string> commands;
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), command_re);
         it != std::sregex_iterator(); ++it)
        commands.insert((*it)[1]);
    ASSERT_GE(commands.size(), 7u) << help.out;
    std::regex option_re("(--[a-z][a-z-]*|-o)\\b");
    for (const std::string& c : commands) {
        // A command without its arguments prints its usage.
        Outcome usage = run(c + " --no-such-option");
        std::string text = usage.err + usage.out + help.out;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), option_re);
             it != std::sregex_iterator(); ++it) {
            std::string option = (*it)[1];
            if (option == "--no-such-option") continue;
            EXPECT_TRUE(std::regex_search(readme, std::regex(option + "([^a-z-]|$)")))
                << "tolven-cli " << c << " " << option << " is not in the README";
        }
    }
}

} // namespace
} // namespace tolven
