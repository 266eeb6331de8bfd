// tolven-cli edit: its exit status and what it says, on small dolls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/doll_files.h"

namespace tolven {
namespace {
using tolven::test::file_bytes;

namespace fs = std::filesystem;
using test::Bytes;
using test::ScratchDir;

// Standard error is merged into the captured output, so a test can search the returned text for an
// error message. `args` goes into the command line as it is, so callers put the quotes around each
// path themselves.
std::string edit(const std::string& args, int* status) {
    return test::run_capture(std::string(TOLVEN_CLI) + " edit " + args + " 2>&1", status);
}

// A doll of one cel in dir/doll.
struct EditCli : ::testing::Test {
    ScratchDir dir;
    std::string doll;
    void SetUp() override {
        // The doll gets a subfolder of its own, so that output folders can stand beside it in the
        // same scratch folder.
        doll = dir.path + "/doll";
        Bytes rgb(16 * 3, 5);
        ScratchDir::write_into(doll, "p.kcf", test::kiss_palette(24, 16, 1, rgb));
        ScratchDir::write_into(doll, "a.cel", test::kiss_cel(8, 2, 2, 0, 0, Bytes(4, 1)));
    }
    // Writes the configuration; each test calls it before its first run, since SetUp leaves only
    // the palette and the cel.
    void cnf(const std::string& text) {
        ScratchDir::write_into(doll, "d.cnf", Bytes(text.begin(), text.end()));
    }
};

TEST_F(EditCli, SavesIntoANewFolderAndInPlace) {
    cnf("%p.kcf\r\n#0 a.cel\r\n$0 10,10\r\n");
    int status = -1;
    edit("'" + doll + "' '" + dir.path + "/out' drag 10,10:20,15", &status);
    EXPECT_EQ(status, 0);
    // The drag moves the object in the set on show only: its item changes, and the sets the
    // text lacks, which would copy set 0, get lines that keep them where they were.
    EXPECT_EQ(file_bytes(dir.path + "/out/d.cnf"),
              "%p.kcf\r\n#0 a.cel\r\n$0 20,15\r\n"
              "$0 10,10\r\n$0 10,10\r\n$0 10,10\r\n$0 10,10\r\n$0 10,10\r\n$0 10,10\r\n"
              "$0 10,10\r\n$0 10,10\r\n$0 10,10\r\n");
    EXPECT_EQ(file_bytes(doll + "/d.cnf"), "%p.kcf\r\n#0 a.cel\r\n$0 10,10\r\n");
    edit("'" + doll + "' '" + doll + "' --in-place --set 1 drag 10,10:11,12", &status);
    EXPECT_EQ(status, 0);
    // Set 1 now differs from set 0: it gets a line of its own, and no other set does.
    EXPECT_EQ(file_bytes(doll + "/d.cnf"), "%p.kcf\r\n#0 a.cel\r\n$0 10,10\r\n$0 11,12\r\n");
}

TEST_F(EditCli, ExitStatusSaysWhatFailed) {
    cnf("%p.kcf\r\n#0 a.cel\r\n$0 1,1\r\n");
    int status = -1;
    // A plain file stands where the output folder would go; its single byte must survive the
    // refused save.
    ScratchDir::write_into(dir.path, "taken", Bytes{'x'});
    std::string said = edit("'" + doll + "' '" + dir.path + "/taken'", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("taken: the folder is not empty"), std::string::npos) << said;
    EXPECT_EQ(file_bytes(dir.path + "/taken"), "x");

    edit("'" + dir.path + "/none' '" + dir.path + "/out2'", &status);
    EXPECT_EQ(status, 2);
    // In-place saving is asked for with a target that is not the doll's own folder.
    edit("'" + doll + "' '" + dir.path + "/out3' --in-place", &status);
    EXPECT_EQ(status, 2);
    edit("'" + doll + "' '" + dir.path + "/out4' shake 1,1", &status);
    EXPECT_EQ(status, 2);
    edit("'" + doll + "' '" + dir.path + "/out4' drag", &status);
    EXPECT_EQ(status, 2);
    // The drag's end point is not a pair of numbers.
    edit("'" + doll + "' '" + dir.path + "/out4' drag 1,1:x", &status);
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(fs::exists(dir.path + "/out3"));
    // Three refused runs share this name, so a folder made by one of them would show here.
    EXPECT_FALSE(fs::exists(dir.path + "/out4"));
}

} // namespace
} // namespace tolven
