// Test helpers for the viewer: one QApplication on the offscreen platform, a fresh frame per
// test with its dialogs answered by the test, opening dolls by each route, and small dolls
// written by code.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "play/stage.h"
#include "shell/frame.h"
#include "support/doll_files.h"

namespace tolven::shell::test {

// The application of the suite, made on first use (offscreen unless a platform was named).
QApplication& app();

struct Box {
    std::string text;
    int32_t kind = 0;
};

class FrameTest : public ::testing::Test {
  protected:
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

    std::unique_ptr<Frame> frame;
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
