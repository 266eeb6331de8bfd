// Test helpers for the viewer: one QApplication on the offscreen platform, a fresh frame per
// test with its dialogs answered by the test, opening dolls by each route, and small dolls
// written by code.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "play/stage.h"
#include "shell/answers.h"
#include "shell/frame.h"
#include "shell/viewer.h"
#include "support/doll_files.h"

namespace tolven::shell::test {

// The application of the suite, made on first use (offscreen unless a platform was named).
QApplication& app();

struct Box {
    std::string text;
    int32_t kind = 0;
};

// The test's answers to the viewer's questions: each one that is set answers in place of the
// person; the rest go to the real dialogs.
struct TestAnswers : Answers {
    std::function<bool(const std::string&, int32_t)> message_box_answer;
    std::function<std::string(const std::string& title)> ask_file_answer;
    std::function<int(const std::vector<std::string>& items)> select_cnf_answer;
    std::function<std::string(const std::string& proposed)> save_file_answer;
    std::function<std::string()> save_folder_answer;
    std::function<std::string(const std::string& proposed)> save_archive_answer;
    std::function<int(const std::string& text)> unsaved_answer;
    std::function<std::string(const std::string& proposed)> shortcut_save_answer;
    std::function<std::string()> message_save_answer;
    std::function<bool(const QUrl&)> document_opener;
    std::function<void(ExtensionsDialog&)> extensions_dialog_answer;
    std::function<void(QDialog&)> property_dialog_hook;
    std::function<bool()> settings_replace_hook;

    std::optional<bool> message_box(const std::string& text, int32_t kind) override;
    std::optional<std::string> missing_file(const std::string& title) override;
    std::optional<int> choose_cnf(const std::vector<std::string>& items) override;
    std::optional<std::string> save_file(const std::string& proposed) override;
    std::optional<std::string> save_folder() override;
    std::optional<std::string> save_archive(const std::string& proposed) override;
    std::optional<int> unsaved(const std::string& text) override;
    std::optional<std::string> shortcut_file(const std::string& proposed) override;
    std::optional<std::string> message_file() override;
    std::optional<bool> open_document(const QUrl& url) override;
    bool extensions_dialog(ExtensionsDialog& dialog) override;
    bool property_dialog(QDialog& dialog) override;
    bool settings_may_replace() override;
};

class FrameTest : public ::testing::Test {
  protected:
    FrameTest();
    void SetUp() override;
    void TearDown() override;

    // A new frame in English (or Japanese) after the start-up state was reset.
    Frame& make_frame(bool english = true);
    // The frame's stage and its doll (a frame must exist).
    Stage& stage() { return frame->stage(); }
    Doll& doll() { return frame->stage().doll; }

    // Each route into a doll; true when a doll is on show afterwards.
    bool open_by_cmdline(const std::vector<std::string>& args);
    bool open_by_dialog(const std::string& path);
    bool open_by_drop(const std::vector<std::string>& paths);

    // Lets queued events (paints, timers) run.
    static void settle();

    // The whole view as the viewport shows it.
    QImage view_pixels();

    // The viewer of the test, made anew for each; its frame, its state and the answers it
    // asks (the test's).
    std::unique_ptr<Viewer> viewer;
    std::unique_ptr<Frame>& frame;
    ShellState& shell;
    TestAnswers& answers;
    std::vector<Box> boxes;                        // message boxes shown, answered OK
    std::vector<std::vector<std::string>> choices; // configuration choices offered
    int choice_answer = 1;                         // the item the test picks from a choice
    std::string trace;                             // the doll's trace output
    // The settings folder of the test (XDG_CONFIG_HOME), fresh and empty for each test.
    std::unique_ptr<tolven::test::ScratchDir> config_home;
};

// The real dolls with their configuration names; empty (and a loud note) when missing.
struct RealDoll {
    std::string archive; // full path
    std::string cnf;
};
std::vector<RealDoll> real_dolls();

// A small doll: two sets (0 and 1; 1 uses group 1), two palette groups, and the script
//   set(0)/set(1) and col(0)/col(1) tracing "set N" and "col N", begin tracing "begin".
// Returns the configuration's full path.
std::string write_script_doll(const tolven::test::ScratchDir& dir);

} // namespace tolven::shell::test
