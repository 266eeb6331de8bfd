// Running a command as a child process and reading what it cost: its exit status, its output
// and its peak resident memory (getrusage of the child through wait4).
#pragma once

#include <cstdint>
#include <string>

namespace tolven::test {

struct Measured {
    int status = -1;      // exit status, -1 when it did not exit normally
    int64_t peak_kib = 0; // the child's largest resident set, KiB
    std::string output;   // standard output and standard error together
};

// Runs `command` through /bin/sh (exec'd, so the shell is the command itself). Never throws.
Measured run_measured(const std::string& command);

} // namespace tolven::test
