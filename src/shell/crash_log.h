// The crash log: on a fatal signal, a text file with the signal, the faulting address and one
// line per stack frame (address, module file name and offset in it). It goes only into the
// user's state folder ($XDG_STATE_HOME/tolven, else ~/.local/state/tolven), made private,
// under a new name with the time and the process number ("crash-YYYYMMDD-HHMMSS-PID.log",
// UTC), opened so that it never follows a link nor reuses a file; the last 10 logs are kept.
// Then the signal takes its default course.
#pragma once

#include <cstdint>
#include <string>

namespace tolven::shell {

// Logs kept at most: a crash that would make one more removes the oldest.
inline constexpr int kCrashLogsKept = 10;

// Where the crash log goes: the folder (held open, so that a later swap of its path changes
// nothing) and the log to remove when a crash makes one more than kept. The viewer owns it;
// the handler reads the one installed last, which must live until the process ends or
// another is installed.
struct CrashLog {
    CrashLog() = default;
    ~CrashLog();
    CrashLog(const CrashLog&) = delete;
    CrashLog& operator=(const CrashLog&) = delete;
    std::string folder; // ending in "/", empty without one
    int dir_fd = -1;
    char oldest[64] = {};
};

// Chooses the folder of `log` (making it with mode 0700), removes the logs beyond the newest
// 10 and installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (each removes
// itself when it runs), writing where `log` says. Cannot fail; without a usable folder the
// handler writes nothing.
void crash_log_install(CrashLog& log);

// The log's file name for a crash at `unix_seconds` in process `pid`, written into `out`
// (at least 48 bytes) without allocating, so that the handler may call it. Returns `out`.
char* crash_log_name(int64_t unix_seconds, long pid, char* out);

} // namespace tolven::shell
