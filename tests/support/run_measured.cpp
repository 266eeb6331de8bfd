/*
 * Runs a shell command in a forked child whose output goes to a temporary file. The parent waits,
 * then reads the file back and deletes it, so large output cannot block the child on a full pipe.
 */
#include "support/run_measured.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolven::test {

Measured run_measured(const std::string& command) {
    Measured m;
    char out_path[] = "/tmp/tolven-measured-XXXXXX";
    int out = mkstemp(out_path);
    if (out < 0) return m;
    std::string line = "exec " + command;
    pid_t pid = fork();
    if (pid == 0) {
        // Both streams share one file offset, so their writes follow each other instead of
        // overwriting.
        dup2(out, 1);
        dup2(out, 2);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out);
    if (pid > 0) {
        int st = 0;
        struct rusage ru {};
        if (wait4(pid, &st, 0, &ru) == pid) {
            m.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            m.peak_kib = ru.ru_maxrss;
        }
    }
    std::ifstream in(out_path, std::ios::binary);
    m.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    unlink(out_path);
    return m;
}

} // namespace tolven::test
