// tolven-cli on pictures: check, dump (with the load mode), play, and a picture in an archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/doll_files.h"
#include "support/lzh_writer.h"

namespace tolven {
namespace {

using test::Bytes;

std::string cli(const std::string& args, int* status) {
    return test::run_capture(std::string(TOLVEN_CLI) + " " + args + " 2>&1", status);
}

std::string fixture(const std::string& name) {
    return std::string(TOLVEN_SOURCE_DIR) + "/tests/fixtures/pictures/" + name;
}

TEST(PictureCli, CheckDumpAndPlayAcceptPictures) {
    int status = -1;
    EXPECT_EQ(cli("check " + fixture("two_parts.bmp"), &status), "");
    EXPECT_EQ(status, 0);
    std::string dump = cli("dump --json " + fixture("layers.psd"), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(dump.find("\"load_mode\":5"), std::string::npos);
    EXPECT_NE(dump.find("\"comment\":\"mul\""), std::string::npos);
    EXPECT_NE(dump.find("\"blend\":1"), std::string::npos);
    test::ScratchDir dir;
    cli("play " + fixture("twin.bmp") + " --ms 100 --drag 8,8:30,8 --dump " + dir.path +
            "/after.json",
        &status);
    EXPECT_EQ(status, 0);
    std::ifstream in(dir.path + "/after.json");
    std::string after((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(after.find("\"load_mode\":2"), std::string::npos);
    // A picture that cannot be decoded: its message and status 2.
    std::string bad = dir.write("bad.gif", std::string("GIF89a\0\0\0\0\0\0", 12));
    std::string out = cli("check " + bad, &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("bad.gif(1): The picture cannot be decoded: GIF: "), std::string::npos)
        << out;
}

TEST(PictureCli, ArchiveWithoutConfigurationOpensItsPicture) {
    std::ifstream in(fixture("rgb.png"), std::ios::binary);
    test::LzhMember m;
    m.name = "pic.png";
    m.data.assign(std::istreambuf_iterator<char>(in), {});
    test::ScratchDir dir;
    std::string lzh = dir.write("p.lzh", test::lzh_archive({m}));
    int status = -1;
    std::string dump = cli("dump --json " + lzh, &status);
    EXPECT_EQ(status, 0) << dump;
    EXPECT_NE(dump.find("\"load_mode\":7"), std::string::npos);
    EXPECT_NE(dump.find("\"name\":\"picAA.cel\""), std::string::npos);
}

// A doll made from a picture is saved with its own files only: the configuration, the cels and
// the palette made from the picture; nothing else of the picture's folder comes along. OUTDIR
// is made with the folders above it.
TEST(PictureCli, APictureDollSavesOnlyItsOwnFiles) {
    test::ScratchDir dir;
    std::ifstream in(fixture("two_parts.bmp"), std::ios::binary);
    std::string bmp((std::istreambuf_iterator<char>(in)), {});
    std::string pic = dir.write("pics/two_parts.bmp", bmp);
    dir.write("pics/holiday.mp4", std::string(100, 'v'));
    dir.write("pics/other.bmp", bmp);
    dir.write("pics/notes.txt", "not the doll's");
    int status = -1;
    cli("edit " + pic + " " + dir.path + "/out/deep/doll", &status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path + "/out/deep/doll"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"two_pAA.cel", "two_pAB.cel", "two_part.kcf",
                                               "two_parts.cnf"}));
}

} // namespace
} // namespace tolven
