// Grouping and ungrouping every real doll through tolven-cli edit: the saved doll reads back
// as the doll was before saving (dump --json), and every set it uses paints the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/doll_files.h"

namespace tolven {
namespace {
using tolven::test::file_bytes;
using tolven::test::real_doll_archives;

namespace fs = std::filesystem;
using test::ScratchDir;

// Runs tolven-cli with `args`; its standard error goes to `err` when given.
std::string cli(const std::string& args, int* status, const std::string& err = "/dev/null") {
    return test::run_capture(std::string(TOLVEN_CLI) + " " + args + " 2>'" + err + "'", status);
}

// The doll as dump --json tells it, without what a load works out afresh or what says where
// and how it was read: the stride, the messages and the folder of sound files, and the marks
// that follow from the fixes and sizes (max_fix, bodies), which edit mode leaves as they were
// and a load computes again; without what scripts change while the doll runs (the fix
// counting down, opacity, mapping), which a save does not write.
std::string doll_state(const std::string& json) {
    std::string s = std::regex_replace(json, std::regex(R"("stride":\d+,?)"), "");
    s = std::regex_replace(s, std::regex(R"(,"messages":\[.*\]\}\s*$)"), "}");
    s = std::regex_replace(s, std::regex(R"x("arg":"[^"]*/([^"/]*)")x"), R"x("arg":"$1")x");
    s = std::regex_replace(s, std::regex(R"x("(max_fix|fix|body|alpha)":-?\d+,)x"), "");
    return std::regex_replace(s, std::regex(R"x(,"unmapped":(true|false))x"), "");
}

struct Shape {
    int width = 0, height = 0;
    std::vector<int> sets;    // the sets the doll uses
    bool shared_file = false; // two cel lines name one file
};

Shape shape_of(const std::string& json) {
    Shape s;
    std::smatch m;
    if (std::regex_search(json, m, std::regex(R"x("map":\{"width":(\d+),"height":(\d+))x"))) {
        s.width = std::stoi(m[1]);
        s.height = std::stoi(m[2]);
    }
    std::regex used(R"x(\{"group":-?\d+,"used":(true|false)\})x");
    int n = 0;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), used);
         it != std::sregex_iterator() && n < 10; ++it, ++n)
        if ((*it)[1] == "true") s.sets.push_back(n);
    std::set<std::string> names;
    std::regex name(R"x("ordinal":\d+,"name":"([^"]*)")x");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), name);
         it != std::sregex_iterator(); ++it) {
        std::string k = (*it)[1];
        std::transform(k.begin(), k.end(), k.begin(), ::tolower);
        if (!names.insert(k).second) s.shared_file = true;
    }
    return s;
}

// Groups the whole playfield and ungroups its left half, saves, and compares what was saved
// with what the doll was just before saving.
void round_trip(const std::string& doll, bool fixed) {
    SCOPED_TRACE(doll + (fixed ? " (fixed size)" : ""));
    int status = -1;
    const std::string original = cli("dump --json '" + doll + "'", &status);
    ASSERT_EQ(status, 0);
    const Shape shape = shape_of(original);
    ASSERT_GT(shape.width, 0);
    ASSERT_FALSE(shape.sets.empty());
    // A cel's offset lives in its file: it cannot be kept where two lines share the file (the
    // save is refused). Such dolls are grouped with fixed size only.
    if (!fixed && shape.shared_file) return;
    const std::string edits = " group 0,0:" + std::to_string(shape.width) + "," +
                              std::to_string(shape.height) + (fixed ? " --fixed" : "") +
                              " ungroup 0,0:" + std::to_string(shape.width / 2) + "," +
                              std::to_string(shape.height);
    ScratchDir out;
    const std::string saved = out.path + "/saved", err = out.path + "/err";
    // Cel files without header are given one (their pixels unchanged) to keep new offsets.
    cli("edit '" + doll + "' '" + saved + "' --upgrade-cels" + edits + " dump '" + out.path +
            "/before.json'",
        &status, err);
    ASSERT_EQ(status, 0) << file_bytes(err);
    const std::string before = file_bytes(out.path + "/before.json");
    const std::string after = cli("dump --json '" + saved + "'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(doll_state(after), doll_state(before));
    EXPECT_TRUE(doll_state(after) != doll_state(original)) << "the edits changed the doll";

    // Every used set painted from the doll as it was before saving and from the saved doll,
    // each shown the same way in the same order.
    std::string renders_a, renders_b;
    for (int s : shape.sets) {
        std::string n = std::to_string(s);
        renders_a += " render " + n + " '" + out.path + "/a" + n + ".png'";
        renders_b += " render " + n + " '" + out.path + "/b" + n + ".png'";
    }
    cli("edit '" + doll + "' '" + out.path + "/a' --upgrade-cels" + edits + renders_a, &status);
    ASSERT_EQ(status, 0);
    cli("edit '" + saved + "' '" + out.path + "/b'" + renders_b, &status);
    ASSERT_EQ(status, 0);
    for (int s : shape.sets) {
        std::string n = std::to_string(s);
        const std::string a = file_bytes(out.path + "/a" + n + ".png");
        EXPECT_FALSE(a.empty()) << "set " << s;
        // Compared as a whole, not printed: the pictures are large.
        EXPECT_TRUE(a == file_bytes(out.path + "/b" + n + ".png"))
            << "set " << s << " paints differently";
    }
}

TEST(RealDollEdit, GroupedAndUngroupedDollsReadBackAsTheyWereBeforeSaving) {
    std::vector<std::string> dolls = real_doll_archives();
    TOLVEN_SKIP_WITHOUT_DOLLS(dolls);
    for (const std::string& doll : dolls) {
        round_trip(doll, true);
        round_trip(doll, false);
    }
}

} // namespace
} // namespace tolven
