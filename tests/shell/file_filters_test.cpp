// The file dialogs' filters in the menus' language: nothing Japanese in English, the program's
// own texts in Japanese; each list offers every file kind it should and ends with all files.
// Qt's own buttons follow the menus too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <string>

#include "shell/file_filters.h"
#include "shell/missing_file.h"
#include "shell/qt_translations.h"
#include "shell_fixture.h"

namespace tolven::shell {
namespace {

bool ascii_only(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

TEST(FileFilters, EnglishHasNoJapaneseAndJapaneseKeepsItsTexts) {
    for (bool english : {true, false}) {
        const std::string lists[] = {open_dialog_filter(english), save_dialog_filter(english),
                                     launcher_dialog_filter(english),
                                     missing_file_filter("shirt.cel", english),
                                     missing_file_filter("odd.xyz", english)};
        for (const std::string& l : lists) {
            EXPECT_EQ(ascii_only(l), english) << l;
            EXPECT_TRUE(l.ends_with(english ? "All files (*)" : " (*)")) << l;
        }
    }
    const std::string open = open_dialog_filter(true);
    for (const char* pattern : {"*.cnf", "*.lzh", "*.zip", "*.png", "*.psd", "*.mag", "*.dpx"})
        EXPECT_NE(open.find(pattern), std::string::npos) << pattern;
    EXPECT_NE(open_dialog_filter(false).find("KISS 原画ファイル (*.mag"), std::string::npos);
    EXPECT_EQ(open_dialog_filter(false).rfind(";;すべてのﾌｧｲﾙ (*)"),
              open_dialog_filter(false).size() - std::string(";;すべてのﾌｧｲﾙ (*)").size());
    // The Save dialog shows its first entry: configurations only.
    EXPECT_EQ(save_dialog_filter(true).rfind(save_dialog_shown_filter(true), 0), 0u);
    EXPECT_EQ(save_dialog_shown_filter(true), "KiSS configurations (*.cnf *.CNF)");
}

TEST(QtTranslations, JapaneseMenusGiveQtsButtonsInJapanese) {
    test::app();
    auto cancel = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text().toStdString();
    };
    ASSERT_TRUE(install_qt_translations(false)) << "scripts/deps installs qt6-translations-l10n";
    EXPECT_EQ(cancel(), "キャンセル");
    EXPECT_TRUE(install_qt_translations(false)) << "again: the same translator";
    EXPECT_FALSE(install_qt_translations(true));
    EXPECT_EQ(cancel(), "Cancel");
}

} // namespace
} // namespace tolven::shell
