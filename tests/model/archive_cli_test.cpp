// tolven-cli list and extract: the directory as a table, and members written only inside the
// named folder under safe names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/doll_files.h"
#include "support/lzh_writer.h"

namespace tolven {
namespace {

namespace fs = std::filesystem;

test::LzhMember text_member(const std::string& name, const std::string& text, int level = 0) {
    test::LzhMember m;
    m.name = name;
    m.data.assign(text.begin(), text.end());
    m.level = level;
    return m;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ArchiveCli, ListShowsEveryMember) {
    test::ScratchDir dir;
    test::LzhMember sub = text_member("b.cel", "bbbbbbbb", 2);
    sub.dir = "DOLL";
    sub.method = "-lh7-";
    std::string path =
        dir.write("a.lzh", test::lzh_archive({text_member("a.cnf", "#1 b.cel\n"), sub}));
    int status = 0;
    std::string out = test::run_capture(std::string(TOLVEN_CLI) + " list '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("    1  -lh5-"), std::string::npos) << out;
    EXPECT_NE(out.find("a.cnf"), std::string::npos);
    EXPECT_NE(out.find("-lh7-"), std::string::npos);
    EXPECT_NE(out.find("DOLL\\"), std::string::npos);
    EXPECT_NE(out.find("          8  DOLL\\"), std::string::npos) << out;

    std::string bad = dir.write("bad.lzh", std::string(100, 'x'));
    test::run_capture(std::string(TOLVEN_CLI) + " list '" + bad + "' 2>/dev/null", &status);
    EXPECT_EQ(status, 2);
}

TEST(ArchiveCli, ExtractWritesOnlyInsideTheFolder) {
    test::ScratchDir dir;
    std::string nul_name("x\0y.cel", 7);
    std::string path = dir.write(
        "a.lzh",
        test::lzh_archive(
            {text_member("a.cnf", "config"), text_member("..\\..\\escape.cel", "escape", 1),
             text_member("..", "dots", 1), text_member(nul_name, "nul", 1),
             text_member("DIR\\a.cnf", "again"), text_member("link.cel", "through a link")}));
    std::string out = dir.path + "/out";
    fs::create_directories(out);
    fs::create_symlink(dir.path + "/target.txt", out + "/link.cel");
    int status = 0;
    std::string listing = test::run_capture(
        std::string(TOLVEN_CLI) + " extract '" + path + "' '" + out + "' 2>&1", &status);
    EXPECT_EQ(status, 1) << listing;
    EXPECT_EQ(slurp(out + "/a.cnf"), "config") << "the second a.cnf did not overwrite the first";
    EXPECT_EQ(slurp(out + "/escape.cel"), "escape") << "kept under its last component";
    EXPECT_FALSE(fs::exists(dir.path + "/escape.cel"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path).parent_path() / "escape.cel"));
    EXPECT_FALSE(fs::exists(dir.path + "/target.txt")) << "a planted link is not followed";
    EXPECT_NE(listing.find("unsafe name"), std::string::npos) << listing;
    int files = 0;
    for (const auto& e : fs::directory_iterator(out)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 3); // a.cnf, escape.cel and the link

    std::string fresh = dir.path + "/new";
    test::run_capture(std::string(TOLVEN_CLI) + " extract '" +
                          dir.write("b.lzh", test::lzh_archive({text_member("b.kcf", "kcf")})) +
                          "' '" + fresh + "'",
                      &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(fresh + "/b.kcf"), "kcf");
}

TEST(ArchiveCli, CheckAndDumpOpenADollInsideANestedArchive) {
    test::ScratchDir dir;
    auto bytes_member = [](const std::string& name, const test::Bytes& b) {
        test::LzhMember m;
        m.name = name;
        m.data = b;
        return m;
    };
    test::Bytes inner =
        test::lzh_archive({text_member("doll.cnf", "%p.kcf\n#1 a.cel\n"),
                           bytes_member("p.kcf", test::kiss_palette(24, 2, 1, test::Bytes(6, 9))),
                           bytes_member("a.cel", test::kiss_cel(8, 1, 1, 0, 0, {1}))});
    std::string path = dir.write(
        "outer.lzh",
        test::lzh_archive({text_member("readme.txt", "hi"), bytes_member("inner.lzh", inner)}));
    int status = 0;
    test::run_capture(std::string(TOLVEN_CLI) + " check '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    std::string json =
        test::run_capture(std::string(TOLVEN_CLI) + " dump --json '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(json.find("\"cels_loaded\":1"), std::string::npos) << json.substr(0, 400);
}

} // namespace
} // namespace tolven
