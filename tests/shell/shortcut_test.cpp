// Create Shortcut to: launcher names from titles, Exec lines that give back every argument,
// each folder of the four commands under a temporary HOME and XDG folders, the cancelled
// dialog, the failure box, and the launcher passing desktop-file-validate.
#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "edit/edit_mode.h"
#include "model/doll.h"
#include "model/text.h"
#include "shell/cmdline.h"
#include "shell/launcher.h"
#include "shell/shell_state.h"
#include "shell/shortcut.h"
#include "shell_fixture.h"
#include "support/doll_files.h"

namespace tolven::shell::test {
namespace {
using tolven::test::file_bytes;

namespace fs = std::filesystem;
using tolven::test::Bytes;
using tolven::test::ScratchDir;
using enum Command;

// An Exec value read back by the desktop-entry rules: the key-file escapes, then arguments
// split at blanks outside double quotes, a backslash inside quotes taking the next character
// as it is, "%%" a percent sign.
std::vector<std::string> parse_exec(const std::string& value) {
    std::string v;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            v += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            v += value[i];
        }
    }
    std::vector<std::string> args;
    std::string cur;
    bool in_arg = false, quoted = false;
    for (size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (quoted) {
            if (c == '\\' && i + 1 < v.size())
                cur += v[++i];
            else if (c == '"')
                quoted = false;
            else
                cur += c;
        } else if (c == ' ' || c == '\t') {
            if (in_arg) args.push_back(cur);
            cur.clear();
            in_arg = false;
        } else if (c == '"') {
            quoted = in_arg = true;
        } else {
            cur += c;
            in_arg = true;
        }
    }
    if (in_arg) args.push_back(cur);
    for (std::string& a : args)
        for (size_t p = 0; (p = a.find("%%", p)) != std::string::npos; ++p) a.erase(p, 1);
    return args;
}

// The value of a key in a launcher's text.
std::string key_of(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

// `s` as one word of the shell.
std::string shell_word(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void expect_valid(const std::string& path) {
    int status = -1;
    std::string out =
        tolven::test::run_capture("desktop-file-validate " + shell_word(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << path << "\n" << out;
    EXPECT_EQ(out, "") << path;
}

TEST(Launcher, ExecGivesBackEveryArgument) {
    const std::vector<std::string> args = {
        "/home/a user/dolls",   "it's \"quoted\"", "100% $HOME `date`", "back\\slash",
        "semi;colon & <pipe>|", "tab\there",       "~tilde #hash",      "ドール.cnf",
    };
    Launcher l{"Doll", "/usr/bin/tolven", args, "/tmp", "tolven"};
    const std::string text = launcher_text(l);
    std::vector<std::string> want = {"/usr/bin/tolven"};
    want.insert(want.end(), args.begin(), args.end());
    EXPECT_EQ(parse_exec(key_of(text, "Exec")), want) << text;
    ScratchDir dir;
    const std::string path = dir.path + "/doll.desktop";
    ASSERT_TRUE(write_launcher(path, text));
    EXPECT_EQ(file_bytes(path), text);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0755));
    expect_valid(path);
    // A launcher that cannot be written leaves nothing.
    EXPECT_FALSE(write_launcher(dir.path + "/absent/x.desktop", text));
}

TEST(Launcher, FileNamesFromTitles) {
    const std::string label = "\x81\x79\x8D\xEC\x95\x69\x96\xBC\x81\x7A"; // 【作品名】
    struct Case {
        std::string title, cnf, file;
    } cases[] = {
        {label + "Alice", "alice.cnf", "Alice.desktop"},
        {label, "a.cnf", cp932_to_utf8(label) + ".desktop"}, // nothing after the label
        {"", "doll.cnf", "doll.cnf.desktop"},
        {"", "sub/doll.cnf", "doll.cnf.desktop"},
        {"What? A: b/c", "x.cnf", "What_ A_ b_c.desktop"},
        {"a\"*<>|\\z", "x.cnf", "a______z.desktop"},
        {"tab\there\nnew", "x.cnf", "tab here new.desktop"},
        {"\x95\x5C\x8E\xA6", "x.cnf", "表示.desktop"}, // a trail byte 0x5C is no backslash
    };
    for (const Case& c : cases) EXPECT_EQ(shortcut_file_name(c.title, c.cnf), c.file) << c.title;
    // A long title is cut at a character boundary to fit a file name.
    std::string long_title;
    for (int i = 0; i < 127; ++i) long_title += "\x82\xA0"; // あ
    const std::string name = shortcut_file_name(long_title, "x.cnf");
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(".desktop"));
    EXPECT_TRUE(valid_utf8(name));
    EXPECT_EQ((name.size() - 8) % 3, 0u) << "whole characters only";
    const std::string prefixed = shortcut_file_name(long_title, "x.cnf", "tolven-");
    EXPECT_LE(prefixed.size(), 255u);
    EXPECT_EQ(prefixed.rfind("tolven-\xE3\x81\x82", 0), 0u) << prefixed;
}

// A frame with HOME, the XDG folders and the current folder of its own, and a doll in a
// folder whose name needs quoting.
class ShortcutTest : public FrameTest {
  protected:
    ScratchDir home, cwd;
    std::string old_home, old_config, old_cwd;
    std::string desk, doll_dir;

    void SetUp() override {
        FrameTest::SetUp();
        old_home = getenv("HOME") ? getenv("HOME") : "";
        old_config = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
        old_cwd = fs::current_path().string();
        setenv("HOME", home.path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.path + "/config").c_str(), 1);
        desk = home.path + "/My Desk";
        ScratchDir::write_into(home.path + "/config", "user-dirs.dirs", tolven::test::Bytes{});
        std::ofstream(home.path + "/config/user-dirs.dirs")
            << "XDG_DESKTOP_DIR=\"$HOME/My Desk\"\n";
        fs::current_path(cwd.path);
        doll_dir = home.path + "/it's \"my\" 100% dolls";
        fs::create_directories(doll_dir);
    }
    void TearDown() override {
        fs::current_path(old_cwd);
        setenv("HOME", old_home.c_str(), 1);
        if (old_config.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", old_config.c_str(), 1);
        answers.shortcut_save_answer = nullptr;
        FrameTest::TearDown();
    }
    // Writes the doll with `title_line` first and opens it from the command line.
    void open_doll(const std::string& title_line) {
        ScratchDir::write_into(doll_dir, "p.kcf",
                               tolven::test::kiss_palette(24, 2, 1, Bytes(6, 9)));
        ScratchDir::write_into(doll_dir, "a.cel",
                               tolven::test::kiss_cel(8, 2, 2, 0, 0, {1, 1, 1, 1}));
        std::ofstream(doll_dir + "/doll.cnf") << title_line << "%p.kcf\n#1 a.cel\n$0 0,0\n";
        make_frame(true);
        ASSERT_TRUE(open_by_cmdline({doll_dir + "/doll.cnf"}));
    }
    std::vector<std::string> launchers_in(const std::string& dir) {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().string());
        return out;
    }
};

TEST_F(ShortcutTest, OnTheDesktopNamedAfterTheTitleReopeningTheDoll) {
    open_doll(";What? A: doll\n");
    frame->command(kShortcutDesktop);
    const std::string path = desk + "/What_ A_ doll.desktop";
    ASSERT_TRUE(fs::exists(path)) << "in the XDG desktop folder";
    expect_valid(path);
    const std::string text = file_bytes(path);
    EXPECT_EQ(key_of(text, "Name"), "What? A: doll");
    EXPECT_EQ(key_of(text, "Icon"), "tolven");
    // Opening the doll made its folder the current one.
    EXPECT_EQ(key_of(text, "Path"), fs::current_path().string());
    const std::vector<std::string> want = {QCoreApplication::applicationFilePath().toStdString(),
                                           doll_dir + "/", "doll.cnf"};
    std::vector<std::string> got = parse_exec(key_of(text, "Exec"));
    ASSERT_EQ(got.size(), 3u) << text;
    EXPECT_EQ(got[0], want[0]);
    EXPECT_EQ((fs::path(got[1]) / "").lexically_normal(),
              (fs::path(doll_dir) / "").lexically_normal());
    EXPECT_EQ(got[2], "doll.cnf");
    // The viewer's command line reads them back into the same doll.
    Doll scratch;
    ShellState state;
    Switches sw;
    read_cmdline(std::vector<std::string>(got.begin() + 1, got.end()), scratch, state, sw);
    EXPECT_EQ(state.cnf_name, "doll.cnf");
    ASSERT_FALSE(scratch.locations.empty());
    EXPECT_EQ((fs::path(scratch.locations.front()->folder) / "").lexically_normal(),
              (fs::path(doll_dir) / "").lexically_normal());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShortcutTest, CurrentFolderWithoutTitleAndTheDialog) {
    open_doll("");
    const std::string here = fs::current_path().string();
    frame->command(kShortcutCurrentFolder);
    EXPECT_TRUE(fs::exists(here + "/doll.cnf.desktop"));
    expect_valid(here + "/doll.cnf.desktop");

    // Other folders: the dialog proposes the current folder's path; cancelled, nothing.
    ScratchDir other;
    std::string proposed;
    answers.shortcut_save_answer = [&](const std::string& p) {
        proposed = p;
        return std::string();
    };
    frame->command(kShortcutOther);
    EXPECT_EQ(proposed, here + "/doll.cnf.desktop");
    EXPECT_TRUE(launchers_in(other.path).empty());
    // Chosen without the extension, it gets one.
    answers.shortcut_save_answer = [&](const std::string&) { return other.path + "/mine"; };
    frame->command(kShortcutOther);
    EXPECT_EQ(launchers_in(other.path), std::vector<std::string>{other.path + "/mine.desktop"});
    expect_valid(other.path + "/mine.desktop");
    // A folder that cannot be written: a box says so, nothing is left.
    answers.shortcut_save_answer = [&](const std::string&) {
        return other.path + "/gone/x.desktop";
    };
    frame->command(kShortcutOther);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Could not create the shortcut in"), std::string::npos);
    EXPECT_FALSE(fs::exists(other.path + "/gone"));
}

TEST_F(ShortcutTest, ApplicationsMenuAndTheSelectionInTrueColour) {
    open_doll(";Doll\n");
    // The user's applications menu, made when missing; the program's folder stays untouched.
    setenv("XDG_DATA_HOME", (home.path + "/data").c_str(), 1);
    frame->command(kShortcutApplications);
    const std::string path = home.path + "/data/applications/tolven-Doll.desktop";
    ASSERT_TRUE(fs::exists(path));
    expect_valid(path);
    EXPECT_FALSE(
        fs::exists(QCoreApplication::applicationDirPath().toStdString() + "/Doll.desktop"));
    fs::remove(path);
    unsetenv("XDG_DATA_HOME");
    frame->command(kShortcutApplications);
    EXPECT_TRUE(fs::exists(home.path + "/.local/share/applications/tolven-Doll.desktop"));
    // The item says where it goes.
    QAction* item = frame->action(kShortcutApplications);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "&Applications menu");
    // In 256 colours the marked rectangle becomes the icon, next to the doll, named after the
    // configuration; selection mode ends.
    frame->command(kSelect);
    ASSERT_TRUE(shell.select_mode);
    selection_press(stage(), frame->edit(), 1, 0);
    selection_drag(stage(), frame->edit(), 2, 2);
    frame->command(kShortcutCurrentFolder);
    const std::string icon = doll_dir + "/doll.png";
    EXPECT_EQ(key_of(file_bytes(fs::current_path().string() + "/Doll.desktop"), "Icon"), icon);
    QImage img(QString::fromStdString(icon));
    EXPECT_EQ(img.size(), QSize(1, 2));
    EXPECT_FALSE(shell.select_mode);
    fs::remove(icon);
    // In True Color the selection makes no icon and selection mode goes on.
    frame->command(kModeTrue);
    ASSERT_TRUE(doll().rgb_view);
    frame->command(kSelect);
    ASSERT_TRUE(shell.select_mode);
    frame->command(kShortcutCurrentFolder);
    EXPECT_EQ(key_of(file_bytes(fs::current_path().string() + "/Doll.desktop"), "Icon"), "tolven");
    EXPECT_FALSE(fs::exists(doll_dir + "/doll.png"));
    EXPECT_TRUE(shell.select_mode);
}

} // namespace
} // namespace tolven::shell::test
