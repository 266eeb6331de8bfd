// The settings file and the recent list: first start, saving off, the inverted FKiSS row, the
// last folder, values of the wrong kind, the eleventh doll, letter case, Clear history, a cut
// write and two viewers closing one after the other; the File menu's recent texts.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/menu_table.h"
#include "shell/recent_menu.h"
#include "shell/settings_store.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

namespace fs = std::filesystem;
using tolven::test::ScratchDir;
using enum Command;

bool checked(Frame& f, Command id) {
    return f.action(id) && f.action(id)->isChecked();
}

class SettingsTest : public FrameTest {
  protected:
    std::string path() const { return settings_file_path(); }
    // The keys and values of one group of the file as it is on disk.
    std::map<std::string, std::string> group(const char* name) {
        QSettings ini(QString::fromStdString(path()), QSettings::IniFormat);
        ini.beginGroup(name);
        std::map<std::string, std::string> out;
        for (const QString& k : ini.childKeys())
            out[k.toStdString()] = ini.value(k).toString().toStdString();
        return out;
    }
    void write_file(const std::string& text) {
        fs::create_directories(fs::path(path()).parent_path());
        std::ofstream(path(), std::ios::binary) << text;
    }
    std::string file_bytes() {
        std::ifstream in(path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Closes the frame as the user would, which writes the file.
    void close_frame() {
        frame->close();
        frame.reset();
    }
    // A new viewer process: the state of a fresh start, then a frame.
    Frame& restart(bool english = true) {
        if (frame) close_frame();
        shell = ShellState{};
        return make_frame(english);
    }
};

TEST_F(SettingsTest, FileLivesUnderXdgConfigHome) {
    EXPECT_EQ(path(), config_home->path + "/TOLVEN/TOLVEN.conf");
    qputenv("XDG_CONFIG_HOME", "relative/place"); // not absolute: ignored
    EXPECT_EQ(path(), QDir::homePath().toStdString() + "/.config/TOLVEN/TOLVEN.conf");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_home->path));
}

TEST_F(SettingsTest, FirstStartHasTheDefaultsAndExitWritesEveryRow) {
    ScratchDir here;
    fs::current_path(here.path);
    Frame& f = make_frame();
    ASSERT_FALSE(fs::exists(path()));
    const ShellSettings def;
    EXPECT_TRUE(checked(f, kSaveSettings));
    EXPECT_FALSE(checked(f, kSaveDir));
    EXPECT_TRUE(checked(f, kToolbar));
    EXPECT_FALSE(checked(f, kStatusbar));
    EXPECT_TRUE(checked(f, kAutoScroll));
    EXPECT_FALSE(checked(f, kRawComment));
    EXPECT_FALSE(checked(f, kUseMessageWindow));
    EXPECT_TRUE(checked(f, kFkiss));
    EXPECT_FALSE(checked(f, kSelfStretch));
    EXPECT_TRUE(checked(f, kAutoAdjust));
    EXPECT_FALSE(checked(f, kAllowOut));
    EXPECT_TRUE(checked(f, kSound));
    close_frame();
    auto g = group("Settings");
    const std::map<std::string, std::string> want = {{"SaveSettings", "1"},
                                                     {"SaveDir", "0"},
                                                     {"toolbar", "1"},
                                                     {"statusbar", "0"},
                                                     {"AutoScroll", "1"},
                                                     {"RawComment", "0"},
                                                     {"UseNotepad", "0"},
                                                     {"fkiss", "1"},
                                                     {"MyStretch", "0"},
                                                     {"incexcmode", "0"},
                                                     {"AutoAdjust", "1"},
                                                     {"AllowOutOfBorder", "0"},
                                                     {"excl_list", def.excluded_extensions},
                                                     {"incl_list", def.included_extensions},
                                                     {"Sound", "1"}};
    for (const auto& [k, v] : want) EXPECT_EQ(g[k], v) << k;
    EXPECT_EQ(g["LastDir"], here.path);
    EXPECT_EQ(g.size(), want.size() + 1);
    EXPECT_TRUE(group("Recent File List").empty());
}

TEST_F(SettingsTest, SavingOffWritesOnlyTheFirstTwoRows) {
    Frame& f = make_frame();
    f.command(kStatusbar); // on
    f.command(kSelfStretch);
    close_frame();
    Frame& g = restart();
    EXPECT_TRUE(checked(g, kStatusbar));
    EXPECT_TRUE(checked(g, kSelfStretch));
    g.command(kSaveSettings); // off
    g.command(kStatusbar);    // off, but not saved
    g.command(kSaveDir);      // on, saved
    close_frame();
    auto s = group("Settings");
    EXPECT_EQ(s["SaveSettings"], "0");
    EXPECT_EQ(s["SaveDir"], "1");
    EXPECT_EQ(s["statusbar"], "1");
    Frame& h = restart();
    EXPECT_FALSE(checked(h, kSaveSettings));
    EXPECT_TRUE(checked(h, kSaveDir));
    EXPECT_TRUE(checked(h, kStatusbar));
    EXPECT_TRUE(shell.settings.statusbar);
}

TEST_F(SettingsTest, StoredFkissZeroStartsWithFkissOffAndNoMark) {
    write_file("[Settings]\nfkiss=0\n");
    Frame& f = make_frame();
    EXPECT_FALSE(shell.settings.fkiss);
    EXPECT_FALSE(checked(f, kFkiss));
    f.command(kFkiss);
    close_frame();
    EXPECT_EQ(group("Settings")["fkiss"], "1");
}

TEST_F(SettingsTest, StoredSoundZeroStartsSilentAndNoMark) {
    write_file("[Settings]\nSound=0\n");
    Frame& f = make_frame();
    EXPECT_FALSE(shell.settings.sound);
    EXPECT_FALSE(checked(f, kSound));
    f.command(kSound);
    close_frame();
    EXPECT_EQ(group("Settings")["Sound"], "1");
}

TEST_F(SettingsTest, ValuesOfTheWrongKindOrOutOfRangeAreIgnored) {
    write_file("[Settings]\ntoolbar=yes\nstatusbar=-1\nAutoScroll=0\nincexcmode=7\n"
               "excl_list=\nincl_list=.txt.me\nMyStretch=5\n");
    Frame& f = make_frame();
    const ShellSettings def;
    EXPECT_TRUE(shell.settings.toolbar);
    EXPECT_FALSE(shell.settings.statusbar);
    EXPECT_FALSE(shell.settings.auto_scroll);
    EXPECT_FALSE(checked(f, kAutoScroll));
    EXPECT_FALSE(stage().pointer.auto_scroll);
    EXPECT_EQ(shell.settings.documents_only_included, 0);
    EXPECT_EQ(shell.settings.excluded_extensions, def.excluded_extensions);
    EXPECT_EQ(shell.settings.included_extensions, ".txt.me");
    // Any number above zero is on; the mark of 161 follows MyStretch alone.
    EXPECT_TRUE(checked(f, kSelfStretch));
}

TEST_F(SettingsTest, MyStretchMarkDoesNotDependOnIncexcmode) {
    for (const char* text :
         {"[Settings]\nMyStretch=0\nincexcmode=1\n", "[Settings]\nMyStretch=1\nincexcmode=0\n"}) {
        if (frame) close_frame();
        write_file(text);
        shell = ShellState{};
        Frame& f = make_frame();
        EXPECT_EQ(checked(f, kSelfStretch),
                  std::string(text).find("MyStretch=1") != std::string::npos)
            << text;
    }
    EXPECT_EQ(shell.settings.documents_only_included, 0);
}

TEST_F(SettingsTest, LastDirComesBackOnlyWhenAllowedAndNothingWasNamed) {
    ScratchDir last, start;
    fs::current_path(start.path);
    const fs::path here = fs::current_path();
    write_file("[Settings]\nSaveDir=1\nLastDir=" + last.path + "\n");
    make_frame();
    ASSERT_TRUE(shell.settings.save_dir);
    shell.cnf_name = "doll.cnf"; // named on the command line
    EXPECT_FALSE(last_dir_restore(shell, true));
    shell.cnf_name.clear();
    EXPECT_FALSE(last_dir_restore(shell, false)); // a folder was named
    EXPECT_EQ(fs::current_path(), here);
    EXPECT_TRUE(last_dir_restore(shell, true));
    EXPECT_EQ(fs::current_path(), fs::path(last.path));
    fs::current_path(here);
    shell.settings.save_dir = false;
    EXPECT_FALSE(last_dir_restore(shell, true));
    EXPECT_EQ(fs::current_path(), here);
}

TEST_F(SettingsTest, RecentListKeepsTenCaseBlindAndSurvivesARestart) {
    Frame& f = make_frame();
    for (int i = 0; i < 11; ++i) f.recent_add("/dolls/d" + std::to_string(i) + ".lzh");
    f.recent_add("/dolls/d10.lzh"); // the same doll again
    ASSERT_EQ(shell.recent.size(), 10u);
    EXPECT_EQ(shell.recent.front(), "/dolls/d10.lzh");
    EXPECT_EQ(shell.recent.back(), "/dolls/d1.lzh"); // d0 dropped
    f.recent_add("/DOLLS/D5.LZH");                   // letter case only: moves up as it was
    EXPECT_EQ(shell.recent.front(), "/dolls/d5.lzh");
    EXPECT_EQ(shell.recent.size(), 10u);
    close_frame();
    auto r = group("Recent File List");
    EXPECT_EQ(r.size(), 10u);
    EXPECT_EQ(r["File1"], "/dolls/d5.lzh");
    EXPECT_EQ(r["File10"], "/dolls/d1.lzh");
    Frame& g = restart();
    ASSERT_EQ(shell.recent.size(), 10u);
    EXPECT_EQ(shell.recent[1], "/dolls/d10.lzh");
    ASSERT_NE(g.action(command_at(kRecent0, 9)), nullptr);
    EXPECT_TRUE(g.action(command_at(kRecent0, 9))->text().startsWith("&0 "));
}

TEST_F(SettingsTest, ClearHistoryRemovesTheStoredGroup) {
    Frame& f = make_frame();
    f.recent_add("/dolls/a.lzh *.cnf");
    close_frame();
    ASSERT_EQ(group("Recent File List").size(), 1u);
    Frame& g = restart();
    g.command(kClearHistory);
    close_frame();
    EXPECT_TRUE(group("Recent File List").empty());
    QSettings ini(QString::fromStdString(path()), QSettings::IniFormat);
    EXPECT_FALSE(ini.childGroups().contains("Recent File List"));
    EXPECT_FALSE(group("Settings").empty());
}

TEST_F(SettingsTest, ACutWriteLeavesTheOldFileWhole) {
    write_file("[Settings]\nstatusbar=1\n\n[Recent%20File%20List]\nFile1=/dolls/old.lzh *.cnf\n");
    const std::string before = file_bytes();
    Frame& f = make_frame();
    f.recent_add("/dolls/new.lzh *.cnf");
    f.command(kStatusbar);
    int calls = 0;
    answers.settings_replace_hook = [&calls] {
        ++calls;
        return false;
    };
    close_frame();
    answers.settings_replace_hook = nullptr;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(file_bytes(), before);
    // No half-written file is left beside it.
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(path()).parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsTest, TwoViewersClosingOneAfterTheOtherKeepBothLists) {
    write_file("[Recent%20File%20List]\nFile1=/dolls/old.lzh *.cnf\nFile2=/dolls/gone.lzh *.cnf\n");
    // (An older list names each archive's pattern: read back without it.)
    // Viewer B starts, then viewer A starts, opens a doll and closes first.
    ShellState b;
    recent_load(b);
    ASSERT_EQ(b.recent.size(), 2u);
    Frame& a = make_frame();
    a.recent_add("/dolls/a.lzh");
    close_frame();
    // B opened another doll and dropped an entry of its own; it closes last.
    b.recent.insert(b.recent.begin(), "/dolls/b.lzh");
    b.recent.pop_back();
    ASSERT_TRUE(settings_save(b));
    auto r = group("Recent File List");
    EXPECT_EQ(r["File1"], "/dolls/b.lzh");
    EXPECT_EQ(r["File2"], "/dolls/old.lzh");
    EXPECT_EQ(r["File3"], "/dolls/a.lzh");
    EXPECT_EQ(r.size(), 3u); // what B dropped stays dropped
}

TEST(SettingRows, TheirDefaultsAreTheStartValues) {
    const ShellSettings def;
    for (const SettingRow& row : setting_rows()) {
        if (row.text) {
            EXPECT_EQ(setting_text(def, row), row.text_default) << row.key;
            continue;
        }
        int v = setting_variable(def, row);
        EXPECT_EQ(row.inverted ? (v == 0 ? 1 : 0) : v, row.stored_default) << row.key;
    }
}

TEST(RecentMerge, NewestFirstCaseBlindAtMostTen) {
    std::vector<std::string> mine = {"/m1", "/m2"}, start = {"/s1"};
    std::vector<std::string> now = {"/o1", "/M1", "/s1"};
    for (int i = 2; i < 20; ++i) now.push_back("/o" + std::to_string(i));
    auto out = merge_recent(mine, start, now);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[0], "/m1");
    EXPECT_EQ(out[1], "/m2");
    EXPECT_EQ(out[2], "/o1");
    EXPECT_EQ(out[3], "/o2");
    EXPECT_EQ(out[9], "/o8");
}

TEST(RecentCompaction, LongEntriesKeepTheFirstFolderAndTheLastComponent) {
    struct Case {
        const char* entry;
        const char* shown;
    };
    const Case cases[] = {
        {"/dolls/a.lzh *.cnf", "/dolls/a.lzh *.cnf"},
        {"/home/user/dolls/kisekae/x.lzh *", "/home/user/.../x.lzh *"},
        {"/home/user/dolls/new/kisekae/archive.lzh *.cnf", "/home/.../archive.lzh *.cnf"},
        {"/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p.cnf", "/a/b/c/d/e/.../l/m/n/o/p.cnf"},
        // One long component: nothing to cut.
        {"/a-very-long-folder-name-without-any-end/doll.cnf",
         "/a-very-long-folder-name-without-any-end/doll.cnf"},
        {"no-slash-at-all-in-this-long-entry.cnf", "no-slash-at-all-in-this-long-entry.cnf"},
        // A tail that alone is too long for the menu is still kept whole.
        {"/h/a-long-archive-name-that-fills-the-line.lzh *.cnf",
         "/h/a-long-archive-name-that-fills-the-line.lzh *.cnf"},
        {"/x/yy/zzz/a-long-archive-name-for-menus.lzh *.cnf",
         "/x/.../a-long-archive-name-for-menus.lzh *.cnf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compact_entry(QString::fromUtf8(c.entry)).toStdString(), c.shown) << c.entry;
    EXPECT_EQ(recent_item_text(9, "/a&b/x.cnf").toStdString(), "&0 /a&&b/x.cnf");
}

TEST_F(SettingsTest, RecentItemsStandBeforeClearHistoryAndExit) {
    Frame& f = make_frame();
    f.recent_add("/dolls/a.lzh *.cnf");
    f.recent_add("/dolls/b.lzh *.cnf");
    QList<QAction*> items = f.submenu(0)->actions();
    const qsizetype n = items.size();
    ASSERT_GE(n, 15);
    // Open, Reload, Add, Save, Save as, Save as folder, Save as archive, a separator, the
    // shortcut popup.
    EXPECT_TRUE(items[9]->isSeparator());
    EXPECT_EQ(items[10]->text().toStdString(), "&1 /dolls/b.lzh *.cnf");
    EXPECT_EQ(items[11]->text().toStdString(), "&2 /dolls/a.lzh *.cnf");
    EXPECT_TRUE(items[12]->isSeparator());
    EXPECT_EQ(items[13], f.action(kClearHistory));
    EXPECT_EQ(items[14], f.action(kExit));
}

TEST_F(SettingsTest, AnEntryWhoseFilesAreGoneSaysSoAndLeavesTheList) {
    ScratchDir d;
    Frame& f = make_frame();
    f.recent_add(d.path + "/gone.lzh *.cnf");
    f.recent_add(d.path + "/also-gone *.cnf");
    f.command(command_at(kRecent0, 1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(d.path + "/gone.lzh"), std::string::npos);
    ASSERT_EQ(shell.recent.size(), 1u);
    EXPECT_EQ(shell.recent[0], d.path + "/also-gone *.cnf");
    EXPECT_EQ(f.action(command_at(kRecent0, 1)), nullptr);
}

} // namespace
} // namespace tolven::shell::test
