// What a new user meets: the start page while no doll is open (open, drop, the sample doll,
// the recent dolls), `tolven --help` and `--version`, and one clear line without a display.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "model/doll.h"
#include "shell/start_page.h"
#include "shell/view_widget.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

using tolven::test::ScratchDir;

class StartPageTest : public FrameTest {
  protected:
    QWidget* page() {
        return frame->view()->viewport()->findChild<QWidget*>("start_page",
                                                              Qt::FindDirectChildrenOnly);
    }
    QPushButton* button(const char* name) { return page()->findChild<QPushButton*>(name); }
    bool page_shown() { return page() && page()->isVisible(); }
    std::string page_text() {
        std::string all;
        for (QLabel* l : page()->findChildren<QLabel*>()) all += l->text().toStdString() + "\n";
        for (QPushButton* b : page()->findChildren<QPushButton*>())
            all += b->text().toStdString() + "\n";
        return all;
    }
};

TEST_F(StartPageTest, WithoutADollTheViewOffersTheWaysIn) {
    make_frame();
    ASSERT_TRUE(page_shown());
    EXPECT_EQ(page()->size(), frame->view()->viewport()->size());
    const std::string text = page_text();
    for (const char* part :
         {"No doll is open.", "&Open a doll...", "drop a configuration", "Open the &sample doll"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // Japanese as the menus are.
    make_frame(false);
    EXPECT_NE(page_text().find("着せ替えを開く(&O)..."), std::string::npos) << page_text();
}

TEST_F(StartPageTest, TheButtonsOpenAsTheMenuDoes) {
    make_frame();
    // Open brings up the Open dialog.
    bool dialog = false;
    QTimer::singleShot(50, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog = true;
            d->reject();
        }
    });
    QTest::mouseClick(button("start_open"), Qt::LeftButton);
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(page_shown()) << "nothing was opened";
    // The sample doll opens, and the page gives the view to it.
    ASSERT_NE(button("start_sample"), nullptr) << sample_doll_path();
    QTest::mouseClick(button("start_sample"), Qt::LeftButton);
    settle();
    EXPECT_NE(stage().offscreen.first_row, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "sample.cnf - TOLVEN");
    EXPECT_FALSE(page_shown());
}

TEST_F(StartPageTest, TheRecentDollsAreListedAndOpen) {
    ScratchDir a, b;
    std::string first = write_script_doll(a);
    std::string second = write_script_doll(b);
    make_frame();
    EXPECT_EQ(page()->findChild<QPushButton*>("start_recent_0"), nullptr) << "none yet";
    ASSERT_TRUE(open_by_dialog(first));
    ASSERT_TRUE(open_by_dialog(second));
    // A doll that cannot be read leaves no doll on show: the page comes back, with both.
    EXPECT_FALSE(open_by_dialog(a.path + "/absent.cnf"));
    ASSERT_TRUE(page_shown());
    QPushButton* newest = button("start_recent_0");
    QPushButton* older = button("start_recent_1");
    ASSERT_NE(newest, nullptr);
    ASSERT_NE(older, nullptr);
    EXPECT_NE(newest->text().toStdString().find("script.cnf"), std::string::npos);
    QTest::mouseClick(older, Qt::LeftButton);
    settle();
    EXPECT_FALSE(page_shown());
    EXPECT_EQ(doll().locations.front()->folder.rfind(a.path, 0), 0u)
        << doll().locations.front()->folder;
}

std::string viewer(const std::string& env, const std::string& args, int* status) {
    return tolven::test::run_capture("cd / && " + env + " " + TOLVEN_VIEWER + " " + args + " 2>&1",
                                     status);
}

TEST(ViewerCommandLine, HelpVersionAndNoDisplay) {
    int status = -1;
    std::string help = viewer("env -u DISPLAY -u WAYLAND_DISPLAY", "--help", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(help.rfind("usage: tolven [OPTION]... [DOLL]...\n", 0), 0u) << help;
    for (const char* option :
         {"-e ", "-j ", "-d, --debug ", "-uninst", "--help", "--version", "notepad "})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(help.find("nodibsection"), std::string::npos) << help;
    // An option that means nothing is named, before any window, and the run ends with 2.
    EXPECT_EQ(viewer("env -u DISPLAY -u WAYLAND_DISPLAY", "-e --bogus", &status),
              "tolven: unknown option --bogus (tolven --help lists them)\n");
    EXPECT_EQ(status, 2);
    // A doll that does not exist is named on standard error before anything else happens.
    std::string missing = viewer("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM",
                                 "/no/such/doll.cnf", &status);
    EXPECT_EQ(missing.rfind("tolven: /no/such/doll.cnf: no such file or folder\n", 0), 0u)
        << missing;
    EXPECT_EQ(status, 1) << "no display here";
    EXPECT_EQ(viewer("", "-e --version", &status),
              std::string("tolven ") + TOLVEN_TEST_VERSION + "\n");
    EXPECT_EQ(status, 0);
    // No display at all: one line, and no crash.
    std::string none = viewer("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", "", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(none,
              "tolven: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is "
              "set); tolven-cli works without one\n");
    // A display that cannot be reached: Qt's lines may come first; ours ends it, exit 1.
    ScratchDir state;
    std::string gone = viewer("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4242 "
                              "XDG_STATE_HOME=" +
                                  state.path,
                              "", &status);
    EXPECT_EQ(status, 1) << gone;
    EXPECT_NE(gone.find("tolven: cannot open a window: the display :4242 cannot be reached"),
              std::string::npos)
        << gone;
    EXPECT_FALSE(std::filesystem::exists(state.path + "/tolven") &&
                 !std::filesystem::is_empty(state.path + "/tolven"))
        << "no crash log: this is no crash";
}

} // namespace
} // namespace tolven::shell::test
