// The message window: warnings collected until 1024 bytes wait, the flush at the end of a
// load, errors bringing the window forward, traces only with UseNotepad, the 1 MiB bound,
// saving and copying its text.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <fstream>
#include <sstream>

#include "shell/message_window.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

using tolven::test::ScratchDir;

class MessageWindowTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        msg_window_close(viewer->messages);
    }
    void TearDown() override {
        msg_window_close(viewer->messages);
        FrameTest::TearDown();
    }
    QString shown() {
        return viewer->messages.window.get() ? viewer->messages.window.get()->edit()->toPlainText()
                                             : QString();
    }
};

// A warning of exactly 60 bytes, numbered.
std::string warning60(int n) {
    std::string s = "warning " + std::to_string(n) + " ";
    s.resize(59, '.');
    return s + "\n";
}

TEST_F(MessageWindowTest, WarningsArriveInOnePieceAfterThe1024thByte) {
    std::string all;
    for (int i = 0; i < 17; ++i) {
        msg_warning(*viewer, warning60(i));
        all += warning60(i);
    }
    EXPECT_EQ(viewer->messages.window.get(), nullptr); // 1020 bytes wait
    EXPECT_EQ(viewer->messages.log.waiting.size(), 1020u);
    msg_warning(*viewer, warning60(17));
    all += warning60(17);
    ASSERT_NE(viewer->messages.window.get(), nullptr);
    EXPECT_EQ(shown().toStdString(), all);
    // Warnings start the window minimised.
    EXPECT_TRUE(viewer->messages.window.get()->isMinimized());
    EXPECT_EQ(viewer->messages.window.get()->windowTitle().toStdString(), "Message - TOLVEN");
    msg_warning(*viewer, warning60(18));
    msg_warning(*viewer, warning60(19));
    EXPECT_EQ(shown().toStdString(), all);
    msg_flush(*viewer);
    all += warning60(18) + warning60(19);
    EXPECT_EQ(shown().toStdString(), all);
    EXPECT_TRUE(viewer->messages.log.waiting.empty());
}

TEST_F(MessageWindowTest, AnErrorComesAtOnceAndBringsTheWindowForward) {
    msg_warning(*viewer, "警告 a.cnf(3): 未定義の機能文字です。\n");
    EXPECT_EQ(viewer->messages.window.get(), nullptr);
    msg_error(*viewer, "エラー: ファイルが見つかりません。\n");
    ASSERT_NE(viewer->messages.window.get(), nullptr);
    EXPECT_TRUE(viewer->messages.window.get()->isVisible());
    EXPECT_FALSE(viewer->messages.window.get()->isMinimized());
    EXPECT_EQ(shown().toStdString(),
              "警告 a.cnf(3): 未定義の機能文字です。\nエラー: ファイルが見つかりません。\n");
    viewer->messages.window.get()->showMinimized();
    msg_error(*viewer, "again\n");
    EXPECT_FALSE(viewer->messages.window.get()->isMinimized());
}

TEST_F(MessageWindowTest, LongLinesWrapInsteadOfScrolling) {
    std::string line = "警告 a.cnf(3): ";
    for (int i = 0; i < 40; ++i) line += "とても長いメッセージ long message ";
    msg_error(*viewer, line + "\n");
    MessageWindow* w = viewer->messages.window.get();
    ASSERT_NE(w, nullptr);
    w->resize(400, 300);
    QCoreApplication::processEvents();
    QPlainTextEdit* e = w->edit();
    EXPECT_EQ(e->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(e->document()->firstBlock().layout()->lineCount(), 3);
    EXPECT_EQ(shown().toStdString(), line + "\n") << "the text itself is unchanged";
}

TEST_F(MessageWindowTest, TracesReachTheWindowOnlyWithUseNotepad) {
    msg_trace(*viewer, "not shown\n");
    EXPECT_EQ(viewer->messages.window.get(), nullptr);
    shell.settings.use_message_window = true;
    msg_trace(*viewer, "shown\n");
    ASSERT_NE(viewer->messages.window.get(), nullptr);
    EXPECT_EQ(shown().toStdString(), "shown\n");
    EXPECT_TRUE(viewer->messages.window.get()->isMinimized());
}

TEST_F(MessageWindowTest, KeepsTheLastMebibyteWithANoteAtTheTop) {
    shell.settings.use_message_window = true;
    const std::string line(99, 'x');
    for (int i = 0; i < 12000; ++i) msg_trace(*viewer, line + std::to_string(i % 10) + "\n");
    const std::string text = shown().toStdString();
    const std::string note = message_cut_note(true);
    ASSERT_EQ(text.rfind(note, 0), 0u);
    EXPECT_LE(text.size(), kShownMax + note.size());
    EXPECT_GE(text.size(), kShownAfterCut / 2);
    // Whole lines only, and the newest at the end.
    EXPECT_EQ(text.substr(note.size(), 99), line);
    EXPECT_EQ(text.substr(text.size() - 3), "x9\n");
}

TEST_F(MessageWindowTest, ALoadsLastWarningsAreShownWhenItEnds) {
    ScratchDir dir;
    std::string cnf = write_script_doll(dir);
    std::string text;
    {
        std::ifstream in(cnf, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    dir.write("script.cnf", text + "?what is this\n");
    make_frame(false);
    ASSERT_TRUE(open_by_dialog(cnf));
    ASSERT_NE(viewer->messages.window.get(), nullptr);
    EXPECT_TRUE(shown().contains("script.cnf"));
    EXPECT_EQ(viewer->messages.window.get()->windowTitle().toStdString(), "メッセージ - TOLVEN");
    EXPECT_TRUE(viewer->messages.log.waiting.empty());
}

TEST_F(MessageWindowTest, SavesAndCopiesItsText) {
    msg_error(*viewer, "エラー: one\n");
    ASSERT_NE(viewer->messages.window.get(), nullptr);
    ScratchDir dir;
    const std::string old = dir.write("messages.txt", std::string("old"));
    answers.message_save_answer = [&old] { return old; };
    viewer->messages.window.get()->save_as();
    answers.message_save_answer = nullptr;
    std::ifstream in(old, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "エラー: one\n");
    EXPECT_FALSE(viewer->messages.window.get()->save_to(
        QString::fromStdString(dir.path + "/no/such/x.txt")));
    viewer->messages.window.get()->copy_all();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "エラー: one\n");
}

} // namespace
} // namespace tolven::shell::test
