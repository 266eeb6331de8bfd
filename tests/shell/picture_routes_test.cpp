// Pictures opened as dolls in the viewer: the Open dialog, a drop, an archive holding only
// pictures, Add onto the doll on show, and Save of a picture doll.
#include <filesystem>
#include <fstream>

#include "model/doll.h"
#include "shell/menu_table.h"
#include "shell/opening.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"
#include "support/lzh_writer.h"

namespace tolven::shell::test {
namespace {

using tolven::test::Bytes;
using tolven::test::ScratchDir;

std::string fixture(const std::string& name) {
    return std::string(TOLVEN_SOURCE_DIR) + "/tests/fixtures/pictures/" + name;
}

Bytes file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

int cel_count(const Doll& d) {
    return static_cast<int>(d.cels.size());
}

TEST_F(FrameTest, PicturesOpenByDialogAndDrop) {
    make_frame();
    ASSERT_TRUE(open_by_dialog(fixture("two_parts.bmp")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(doll().load_mode, 2);
    EXPECT_EQ(doll().base_load_mode, 2);
    EXPECT_EQ(cel_count(doll()), 2);
    EXPECT_EQ(frame->windowTitle().toStdString(), "two_parts.bmp - TOLVEN");
    ASSERT_TRUE(open_by_drop({fixture("layers.psd")}));
    EXPECT_EQ(doll().load_mode, 5);
    EXPECT_EQ(cel_count(doll()), 5);
    ASSERT_TRUE(open_by_cmdline({fixture("transparent.gif")}));
    EXPECT_EQ(doll().load_mode, 8);
    // The picture shows: the red circle of the GIF at (12, 12).
    QImage view = view_pixels();
    EXPECT_EQ(view.pixel(12, 12) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(FrameTest, ArchiveOfPicturesOffersThem) {
    ScratchDir dir;
    std::vector<tolven::test::LzhMember> m(3);
    m[0].name = "readme.txt";
    m[0].data = Bytes{'h', 'i'};
    m[1].name = "one.png";
    m[1].data = file_bytes(fixture("rgb.png"));
    m[2].name = "two.bmp";
    m[2].data = file_bytes(fixture("portrait.bmp"));
    std::string lzh = dir.write("pics.lzh", tolven::test::lzh_archive(m));
    make_frame();
    choice_answer = 2;
    ASSERT_TRUE(open_by_dialog(lzh));
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0], (std::vector<std::string>{"one.png", "two.bmp"}));
    EXPECT_EQ(doll().load_mode, 2);
    EXPECT_EQ(cel_count(doll()), 2);
    EXPECT_EQ(doll().cels.front()->name, "twoAB.cel");
}

TEST_F(FrameTest, AddPutsAPictureOntoTheDollOnShow) {
    ScratchDir dir;
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(fixture("portrait.bmp")));
    ASSERT_EQ(cel_count(doll()), 2);
    shell.recent.clear();
    add_chosen(f, fixture("fixed.bmp"));
    settle();
    EXPECT_EQ(cel_count(doll()), 3) << "added, not replaced";
    EXPECT_TRUE(doll().modified);
    EXPECT_EQ(doll().cels.front()->name, "fixedAA.cel");
    EXPECT_EQ(doll().cels.front()->obj->number, 2);
    EXPECT_TRUE(shell.recent.empty()) << "an added picture makes no recent entry";
    // Opening one replaces the doll, once the question about the changes is answered.
    std::vector<std::string> asked;
    answers.unsaved_answer = [&](const std::string& text) {
        asked.push_back(text);
        return 1; // discard
    };
    bool opened = open_by_dialog(fixture("fixed.bmp"));
    answers.unsaved_answer = nullptr;
    ASSERT_TRUE(opened);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(cel_count(doll()), 1);
}

TEST_F(FrameTest, SaveOfAPictureDollWritesItsConfigurationCelsAndPalette) {
    ScratchDir out;
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(fixture("twin.bmp")));
    QImage before = view_pixels();
    std::string offered;
    answers.save_file_answer = [&](const std::string& proposed) {
        offered = proposed;
        return out.path + "/twin.cnf";
    };
    // Save of a picture doll is Save as.
    bool saved = command_save(f);
    answers.save_file_answer = nullptr;
    ASSERT_TRUE(saved);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(offered, fixture("twin.cnf"));
    for (const char* name :
         {"twin.cnf", "twin.kcf", "twinAA.cel", "twinAA_.cel", "twinAA2.cel", "twinAA3.cel"})
        EXPECT_TRUE(std::filesystem::exists(out.path + "/" + name)) << name;
    EXPECT_EQ(frame->windowTitle().toStdString(), "twin.cnf - TOLVEN");
    // Opened again, the saved doll shows the same picture.
    ASSERT_TRUE(open_by_dialog(out.path + "/twin.cnf"));
    EXPECT_EQ(doll().load_mode, 0);
    EXPECT_TRUE(view_pixels() == before);
}

} // namespace
} // namespace tolven::shell::test
