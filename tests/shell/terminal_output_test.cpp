// The viewer's copy of its messages on standard error escapes a doll's texts as tolven-cli
// does: a cel name that would write the clipboard or clear the screen arrives as \xNN.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "shell_fixture.h"
#include "support/doll_files.h"

namespace tolven::shell::test {
namespace {

using tolven::test::ScratchDir;

class ViewerTerminal : public FrameTest {};

TEST_F(ViewerTerminal, MessagesOnStandardErrorAreEscaped) {
    ScratchDir dir;
    // Names outside the doll's folder are refused with a warning naming them.
    std::string cnf =
        dir.write("t.cnf", std::string("(16,16)\n#0 /\x1b]52;c;QQ==\x07.cel\n#1 /\x1b[2J.cel\n"));
    make_frame();
    // Standard error into a file while the doll opens.
    const std::string err = dir.path + "/stderr";
    std::fflush(stderr);
    const int saved = ::dup(2);
    FILE* into = std::fopen(err.c_str(), "w");
    ASSERT_TRUE(into);
    ::dup2(::fileno(into), 2);
    const bool opened = open_by_dialog(cnf);
    settle();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(into);
    EXPECT_TRUE(opened);
    const std::string output = tolven::test::file_bytes(err);
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_EQ(output.find('\x07'), std::string::npos) << output;
    EXPECT_NE(output.find("/\\x1B]52;c;QQ==\\x07.cel"), std::string::npos) << output;
    EXPECT_NE(output.find("/\\x1B[2J.cel"), std::string::npos) << output;
}

} // namespace
} // namespace tolven::shell::test
