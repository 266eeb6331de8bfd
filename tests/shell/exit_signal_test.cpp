// The viewer on SIGTERM, SIGINT and SIGHUP: the event loop closes the window as File > Exit
// does, so the settings are written and the temporary folder goes; a start removes the folders
// of runs that were killed. A signal while a box of the starting doll is up ends the viewer
// too, and the viewer ends cleanly after every real doll, by a close request and by SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/temp_sweep.h"
#include "shell/local_server.h"
#include "shell_fixture.h"
#include "support/doll_files.h"
#include "support/process.h"

namespace tolven::shell::test {
namespace {

namespace fs = std::filesystem;
using tolven::test::ScratchDir;

TEST(ViewerExit, EachSignalClosesTheWindowThroughTheEventLoop) {
    ScratchDir dolls, tmp, config;
    std::string cnf = write_script_doll(dolls);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove_all(config.path + "/TOLVEN");
        // A folder left by a killed run, to be swept at start.
        pid_t gone = ::fork();
        if (gone == 0) ::_exit(0);
        ::waitpid(gone, nullptr, 0);
        const std::string stale = tmp.path + "/tolven-stale1";
        fs::create_directory(stale);
        ::chmod(stale.c_str(), 0700);
        std::ofstream(stale + "/" + kTempOwnerFile) << gone << " 99\n";

        tolven::test::Child c =
            tolven::test::spawn({TOLVEN_VIEWER, cnf},
                                {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + tmp.path,
                                 "XDG_CONFIG_HOME=" + config.path, "XDG_RUNTIME_DIR=" + tmp.path});
        ASSERT_GT(c.pid, 0);
        // The run's own folder appears once the window is being made; the stale one is gone.
        ASSERT_TRUE(tolven::test::wait_until(20, [&] {
            auto names = tolven::test::names_with_prefix(tmp.path, "tolven-");
            return names.size() == 1 && names[0] != "tolven-stale1";
        })) << "the viewer started and swept the stale folder";
        ::kill(c.pid, sig);
        int status = tolven::test::wait_for(c, 20);
        ASSERT_NE(status, -1) << "the viewer ended";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        EXPECT_EQ(tolven::test::names_with_prefix(tmp.path, "tolven-"), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(config.path + "/TOLVEN/TOLVEN.conf")) << "settings written at exit";
    }
}

// A viewer run with its traces (-d) in a file, so that the test sees when the doll was read.
struct TracedViewer {
    ScratchDir tmp, config;
    std::string out;
    tolven::test::Child child;

    explicit TracedViewer(const std::string& doll) : out(config.path + "/trace.txt") {
        child = tolven::test::spawn(
            {"/bin/sh", "-c", "exec \"$0\" -d \"$1\" >\"$2\"", TOLVEN_VIEWER, doll, out},
            {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + tmp.path, "XDG_CONFIG_HOME=" + config.path,
             "XDG_RUNTIME_DIR=" + tmp.path});
    }
    // True once the trace holds `line`: "Loading time:" once the reader has read the doll,
    // "MessageBox:" once a box is being shown.
    bool traced(const std::string& line, double seconds) {
        return tolven::test::wait_until(
            seconds, [&] { return tolven::test::file_bytes(out).find(line) != std::string::npos; });
    }
    bool temp_gone() { return tolven::test::names_with_prefix(tmp.path, "tolven-").empty(); }
};

TEST(ViewerExit, ASignalWhileAStartUpBoxIsUpEndsTheViewer) {
    // The doll's start-up event raises a box before the window has shown the doll.
    ScratchDir dolls;
    std::string cnf = write_script_doll(dolls);
    std::string text = tolven::test::file_bytes(cnf);
    text += ";@initialize() notify(\"hello\")\n";
    dolls.write("script.cnf", text);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        TracedViewer v(cnf);
        ASSERT_GT(v.child.pid, 0);
        ASSERT_TRUE(v.traced("MessageBox:", 20)) << "the doll's box is up";
        ::kill(v.child.pid, sig);
        int status = tolven::test::wait_for(v.child, 10);
        ASSERT_NE(status, -1) << "the viewer ended while its box was up";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_TRUE(v.temp_gone());
    }
}

// Every real doll and a doll with load warnings: the viewer ends cleanly (no crash at exit,
// no temporary folder left) by a close request (as File > Exit and the window's close box do,
// through the frame's close) and by SIGTERM.
TEST(ViewerExit, EndsCleanlyAfterEveryRealDollAndAfterLoadWarnings) {
    std::vector<std::string> dolls = tolven::test::real_doll_archives();
    TOLVEN_SKIP_WITHOUT_DOLLS(dolls);
    app(); // the close request's socket
    ScratchDir warned;
    std::string cnf = write_script_doll(warned);
    std::string text = tolven::test::file_bytes(cnf);
    // A playfield smaller than the cels: the reader warns and enlarges it.
    ASSERT_EQ(text.rfind("(64,48)\n", 0), 0u);
    dolls.push_back(warned.write("script.cnf", "(4,4)\n" + text.substr(8)));
    for (const std::string& doll : dolls) {
        for (bool by_signal : {false, true}) {
            SCOPED_TRACE(doll + (by_signal ? " SIGTERM" : " close request"));
            TracedViewer v(doll);
            ASSERT_GT(v.child.pid, 0);
            ASSERT_TRUE(v.traced("Loading time:", 30));
            if (by_signal) {
                ::kill(v.child.pid, SIGTERM);
            } else {
                const std::string service = v.tmp.path + "/TOLVEN";
                EXPECT_TRUE(tolven::test::wait_until(
                    10, [&] { return !send_open_command("[close()]", 2000, service).empty(); }));
            }
            int status = tolven::test::wait_for(v.child, 30);
            ASSERT_NE(status, -1) << "the viewer ended";
            if (by_signal)
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
            else
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_TRUE(v.temp_gone());
        }
    }
}

} // namespace
} // namespace tolven::shell::test
