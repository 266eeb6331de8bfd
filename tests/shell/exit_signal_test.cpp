// The viewer on SIGTERM, SIGINT and SIGHUP: the event loop closes the window as File > Exit
// does, so the settings are written and the temporary folder goes; a start removes the folders
// of runs that were killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/temp_sweep.h"
#include "shell_fixture.h"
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

} // namespace
} // namespace tolven::shell::test
