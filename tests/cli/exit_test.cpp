// tolven-cli ends on SIGTERM, SIGINT and SIGHUP without leaving its temporary folder, and a run
// removes the folders of earlier runs whose process is gone, and nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/temp_sweep.h"
#include "support/doll_files.h"
#include "support/process.h"

namespace tolven {
namespace {

namespace fs = std::filesystem;

// A doll whose timer fires every millisecond for ever: `play` runs until it is stopped.
const char kEndlessDoll[] = "(64,48)\n;@EventHandler\n;@initialize() timer(0,1)\n"
                            ";@alarm(0) timer(0,1)\n";

TEST(CliExit, EachSignalEndsTheRunAndRemovesItsFolder) {
    test::ScratchDir dir, tmp;
    std::string cnf = dir.write("t.cnf", std::string(kEndlessDoll));
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        test::Child c =
            test::spawn({TOLVEN_CLI, "play", cnf, "--ms", "2000000000"}, {"TMPDIR=" + tmp.path});
        ASSERT_GT(c.pid, 0);
        ASSERT_TRUE(test::wait_until(10, [&] {
            return !test::names_with_prefix(tmp.path, "tolven-").empty();
        })) << "the run made its folder";
        ::kill(c.pid, sig);
        int status = test::wait_for(c, 10);
        ASSERT_NE(status, -1) << "the run ended";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << "it ends by the signal, as its caller expects";
        EXPECT_EQ(test::names_with_prefix(tmp.path, "tolven-"), std::vector<std::string>{});
    }
}

// The number of a process that has ended (and been reaped).
long gone_pid() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

void write_record(const std::string& folder, const std::string& text) {
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    std::ofstream(folder + "/" + kTempOwnerFile) << text;
    std::ofstream(folder + "/member.cel") << "extracted";
}

TEST(CliExit, MakingTheRunsFolderRemovesOnlyTheFoldersOfGoneRuns) {
    test::ScratchDir dir, tmp, elsewhere;
    std::string cnf = dir.write("t.cnf", std::string("(64,48)\n"));
    const std::string t = tmp.path + "/";
    write_record(t + "tolven-gone01", std::to_string(gone_pid()) + " 12345\n");
    // A live process whose number matches but which started at another time is not the owner.
    write_record(t + "tolven-reuse1", std::to_string(::getpid()) + " 1\n");
    // This process's own folder, recorded as private_temp_dir records it.
    fs::create_directory(t + "tolven-live01");
    ASSERT_TRUE(temp_owner_record(t + "tolven-live01/"));
    // Without a record the folder may be one being made: left alone...
    fs::create_directory(t + "tolven-norec1");
    // ...unless it was made longer ago than any run takes to write its record (killed first).
    fs::create_directory(t + "tolven-norec2");
    std::ofstream(t + "tolven-norec2/member.cel") << "extracted";
    const struct timeval old[2] = {{::time(nullptr) - 2 * kTempRecordGraceSeconds, 0},
                                   {::time(nullptr) - 2 * kTempRecordGraceSeconds, 0}};
    ASSERT_EQ(::utimes((t + "tolven-norec2").c_str(), old), 0);
    // A link is never followed, and a file or another name is not a folder of ours.
    write_record(elsewhere.path + "/target", std::to_string(gone_pid()) + " 12345\n");
    fs::create_directory_symlink(elsewhere.path + "/target", t + "tolven-link01");
    std::ofstream(t + "tolven-file01") << "x";
    write_record(t + "tolven-other", std::to_string(gone_pid()) + " 12345\n");

    int status = -1;
    // A run that makes no folder of its own leaves the others alone (and starts faster)...
    test::run_capture("TMPDIR=" + tmp.path + " " + TOLVEN_CLI + " check " + cnf, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(t + "tolven-gone01"));
    // ...one that makes its folder sweeps first.
    test::run_capture("TMPDIR=" + tmp.path + " " + TOLVEN_CLI + " play " + cnf + " --ms 10",
                      &status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(t + "tolven-gone01"));
    EXPECT_FALSE(fs::exists(t + "tolven-reuse1"));
    EXPECT_TRUE(fs::exists(t + "tolven-live01"));
    EXPECT_TRUE(fs::exists(t + "tolven-norec1"));
    EXPECT_FALSE(fs::exists(t + "tolven-norec2"));
    EXPECT_TRUE(fs::is_symlink(t + "tolven-link01"));
    EXPECT_TRUE(fs::exists(elsewhere.path + "/target/member.cel"));
    EXPECT_TRUE(fs::exists(t + "tolven-file01"));
    EXPECT_TRUE(fs::exists(t + "tolven-other"));
    // And the run's own folder went at its end.
    EXPECT_EQ(test::names_with_prefix(tmp.path, "tolven-").size(), 5u);
}

} // namespace
} // namespace tolven
