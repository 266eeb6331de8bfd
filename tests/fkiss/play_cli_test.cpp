// tolven-cli play and the scripts in dump --json.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "script_doll.h"
#include "support/doll_files.h"

namespace tolven::test {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PlayCli : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        load(";@begin() debug(\"begin \")\n;@set(0) debug(\"set0 \")\n"
             ";@set(2) debug(\"set2 \")\n;@col(3) debug(\"col3 \")\n"
             ";@initialize() unmap(\"a.cel\")\n;@in(#0,\"b.cel\") map(#1)\n");
    }
    std::string cli(const std::string& args, int* status) {
        return run_capture(std::string(TOLVEN_CLI) + " " + args + " 2>/dev/null", status);
    }
};

TEST_F(PlayCli, RunsTheStartUpEventsAndTheMenuChangesWithTheirTraces) {
    int status = -1;
    std::string json = dir.path + "/out.json";
    std::string out =
        cli("play '" + dir.path + "' --cnf test.cnf --set 2 --trace --ms 100 --dump '" + json +
                "' --render '" + dir.path + "/out.png'",
            &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "begin set0 set2 col3 ");
    std::string dump = read_file(json);
    EXPECT_NE(dump.find("\"name\":\"a.cel\""), std::string::npos) << dump;
    // The initialize handler unmapped a.cel, the first cel listed.
    size_t a = dump.find("\"name\":\"a.cel\"");
    size_t unmapped = dump.find("\"unmapped\"", a);
    ASSERT_NE(unmapped, std::string::npos);
    EXPECT_EQ(dump.compare(unmapped, 15, "\"unmapped\":true"), 0);
    EXPECT_TRUE(std::ifstream(dir.path + "/out.png").good());
}

TEST_F(PlayCli, DumpListsEventsAndExtendedEventsWithTheirActions) {
    int status = -1;
    std::string dump = cli("dump --json '" + dir.path + "' --cnf test.cnf", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(dump.find("\"events\":[{\"keyword\":\"begin\",\"code\":259,\"target\":null,"
                        "\"actions\":[{\"keyword\":\"debug\",\"code\":533,\"arg\":\"begin \","
                        "\"second\":null,\"value1\":0,\"value2\":0}]}"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\"extended_events\":[{\"keyword\":\"in\",\"code\":398,\"target\":0,"
                        "\"second\":\"b.cel\",\"actions\":[{\"keyword\":\"map\",\"code\":536,"
                        "\"arg\":1,\"second\":null,\"value1\":0,\"value2\":0}]}]"),
              std::string::npos)
        << dump;
}

TEST_F(PlayCli, RefusesBadOptions) {
    int status = -1;
    cli("play '" + dir.path + "' --set 10", &status);
    EXPECT_EQ(status, 2);
    cli("play '" + dir.path + "' --frobnicate", &status);
    EXPECT_EQ(status, 2);
}

} // namespace
} // namespace tolven::test
