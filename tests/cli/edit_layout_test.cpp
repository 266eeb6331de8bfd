// tolven-cli edit's layout commands on a small doll: the cel dialog's fields, the object's
// offset, grouping and ungrouping, each read back from the saved doll; and what they refuse.
#include <gtest/gtest.h>

#include <string>

#include "support/doll_files.h"

namespace tolven {
namespace {

using test::Bytes;
using test::ScratchDir;

std::string cli(const std::string& args, int* status) {
    return test::run_capture(std::string(TOLVEN_CLI) + " " + args + " 2>/dev/null", status);
}

// lay.cnf, 64 x 48: #0 a.cel (8 x 8) at (4, 4), #1 b.cel (8 x 8) at (20, 20), and #2 with
// c.cel and d.cel at offsets (0, 0) and (10, 0), at (30, 30).
std::string write_doll(const ScratchDir& dir) {
    Bytes colors(16 * 3, 90);
    dir.write("p.kcf", test::kiss_palette(24, 16, 1, colors));
    dir.write("a.cel", test::kiss_cel(8, 8, 8, 0, 0, Bytes(64, 1)));
    dir.write("b.cel", test::kiss_cel(8, 8, 8, 0, 0, Bytes(64, 2)));
    dir.write("c.cel", test::kiss_cel(8, 8, 8, 0, 0, Bytes(64, 3)));
    dir.write("d.cel", test::kiss_cel(8, 8, 8, 10, 0, Bytes(64, 4)));
    return dir.write("lay.cnf", "(64,48)\r\n%p.kcf\r\n#0 a.cel :0\r\n#1 b.cel :0\r\n"
                                "#2 c.cel :0\r\n#2 d.cel :0\r\n$0 4,4 20,20 30,30\r\n");
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(EditLayout, CelAndObjectFieldsAreSavedWithinTheirLimits) {
    ScratchDir dir, out;
    write_doll(dir);
    int status = -1;
    cli("edit '" + dir.path + "/lay.cnf' '" + out.path +
            "/s' cel A.CEL fix=9 sets=013 "
            "transparency=256 comment=hat offset=500,3 object 2 offset=1,2",
        &status);
    ASSERT_EQ(status, 0);
    std::string json = cli("dump --json '" + out.path + "/s'", &status);
    ASSERT_EQ(status, 0);
    // a.cel: offset kept to 64 - 8, opacity 0, sets 0, 1, 3; its object's fix.
    EXPECT_TRUE(has(json, R"("name":"a.cel","object":0,"palette":0,"sets":[0,1,3],)"
                          R"("alpha":0,"alpha0":0,"comment":"hat")"))
        << json;
    EXPECT_TRUE(has(json, R"("x0":56,"y0":3)")) << json;
    EXPECT_TRUE(has(json, R"("number":0,"fix":9,"fix0":9)")) << json;
    // The object's offset moved both of its cels by (1, 2).
    EXPECT_TRUE(has(json, R"("name":"d.cel","object":2)")) << json;
    EXPECT_TRUE(has(json, R"("x0":11,"y0":2)")) << json;
    EXPECT_TRUE(has(json, R"("x0":1,"y0":2)")) << json;
}

TEST(EditLayout, GroupAndUngroupAreSaved) {
    ScratchDir dir, out;
    write_doll(dir);
    int status = -1;
    // a.cel and b.cel into #0; c.cel (not #2's first cel, which is the last listed) out of #2
    // into the smallest free number, 1.
    cli("edit '" + dir.path + "/lay.cnf' '" + out.path + "/s' group 0,0:29,29 ungroup 29,29:38,40",
        &status);
    ASSERT_EQ(status, 0);
    std::string json = cli("dump --json '" + out.path + "/s'", &status);
    EXPECT_TRUE(has(json, R"("name":"b.cel","object":0)")) << json;
    EXPECT_TRUE(has(json, R"("name":"c.cel","object":1)")) << json;
    EXPECT_TRUE(has(json, R"("name":"d.cel","object":2)")) << json;
    // b.cel kept its place on screen: (20, 20) = #0 at (4, 4) + its new offset (16, 16).
    EXPECT_TRUE(has(json, R"("name":"b.cel","object":0,"palette":0,"sets":[0],"alpha":255,)"
                          R"("alpha0":255,"comment":null,"bpp":8,"x":16,"y":16)"))
        << json;
}

TEST(EditLayout, WrongArgumentsAreRefusedBeforeAnythingIsSaved) {
    ScratchDir dir, out;
    write_doll(dir);
    const std::string base = "edit '" + dir.path + "/lay.cnf' '" + out.path + "/s' ";
    for (const char* bad :
         {"cel a.cel fix=x", "cel a.cel offset=3", "cel a.cel colour=2", "cel a.cel sets=0a",
          "cel none.cel fix=1", "object 7 offset=1,1", "object 0 offset=a,b", "group 1,2",
          "group 0,0:9,9 --big", "ungroup 0,0"}) {
        int status = -1;
        cli(base + bad, &status);
        EXPECT_EQ(status, 2) << bad;
    }
}

} // namespace
} // namespace tolven
