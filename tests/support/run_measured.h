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

// Whether this build runs under AddressSanitizer, whose shadow memory and quarantine of freed
// blocks make a child's peak resident size several times what the program itself holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// The peak a test allows a child that keeps its own memory under `kib`: four times as much
// under AddressSanitizer (a limit that still catches a copy of a large member).
constexpr int64_t peak_allowance_kib(int64_t kib) {
    return kUnderAddressSanitizer ? 4 * kib : kib;
}

} // namespace tolven::test
