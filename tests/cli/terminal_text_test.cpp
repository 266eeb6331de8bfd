// Texts a doll brings (cel names, script texts) reach the terminal escaped in every command:
// no control byte, no one-byte CSI and no broken UTF-8 from a doll is ever written raw.
#include <gtest/gtest.h>

#include "model/text.h"
#include "support/doll_files.h"

namespace tolven {
namespace {

TEST(TerminalText, EscapesWhatATerminalWouldObey) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text and Japanese stay", "ab c\\d 日本", "ab c\\d 日本"},
        {"clipboard write", "\x1b]52;c;QQ==\x07", "\\x1B]52;c;QQ==\\x07"},
        {"screen clear and DEL", "\x1b[2J\x7f", "\\x1B[2J\\x7F"},
        {"a C1 CSI as UTF-8",
         "\xc2\x9b"
         "2J",
         "\\x9B2J"},
        {"a lone 0x9B byte",
         "\x9b"
         "2J",
         "\\x9B2J"},
        {"a cut character and an overlong form", "a\xe6\x97\xc0\xaf", "a\\xE6\\x97\\xC0\\xAF"},
        {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"line breaks", "a\nb\tc\r", "a\\x0Ab\\x09c\\x0D"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminal_text(c.in), c.out);
    }
    EXPECT_EQ(terminal_text("a\nb\tc\r", true), "a\nb\tc\\x0D");
    // A trace takes a doll's code page 932 bytes for what they are.
    EXPECT_EQ(terminal_trace("\x82\xa0\x1b[2J\n"), "あ\\x1B[2J\n");
}

// No byte a terminal acts on, from the doll's texts: ESC, BEL, a one-byte or UTF-8 CSI.
void expect_clean(const std::string& output, const std::string& what) {
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << what << ": " << output;
    EXPECT_EQ(output.find('\x07'), std::string::npos) << what;
    EXPECT_EQ(output.find('\x9b'), std::string::npos) << what;
}

TEST(TerminalText, EveryCommandEscapesADollsTexts) {
    test::ScratchDir dir;
    const std::string clip = "\x1b]52;c;QQ==\x07", title = "\x1b]0;owned\x07", clear = "\x1b[2J",
                      csi = "\x9b"
                            "2J";
    // Cel names that are not found are named in the messages; the script texts are traced.
    std::string cnf =
        dir.write("t.cnf", "(16,16)\n#0 " + clip + ".cel\n#1 " + title + ".cel\n#2 " + clear +
                               ".cel\n;@EventHandler\n"
                               ";@initialize() debug(\"" +
                               csi + clear + "\") notify(\"" + csi + "\")\n");
    const std::string cli = std::string("'") + TOLVEN_CLI + "' ";
    const std::string out = dir.path + "/o.png";
    const struct {
        const char* name;
        std::string command;
    } runs[] = {
        {"check", "check --debug"},
        {"render", "render --debug '" + cnf + "' -o '" + out + "'"},
        {"thumbnail", "thumbnail '" + cnf + "' '" + out + "'"},
        {"dump", "dump --json --debug"},
        {"play", "play --debug --trace"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        const bool has_path = r.command.find(cnf) != std::string::npos;
        std::string output = test::run_capture(
            cli + r.command + (has_path ? "" : " '" + cnf + "'") + " 2>&1", nullptr);
        expect_clean(output, r.name);
        // What was escaped is still there to read.
        EXPECT_NE(output.find("\\x1B]52;c;QQ==\\x07.cel"), std::string::npos) << output;
    }
}

} // namespace
} // namespace tolven
