#include "shell/crash_log.h"

#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace tolven::shell {

namespace fs = std::filesystem;

namespace {

// The log the handler writes to: a signal handler has no other way to reach it.
const CrashLog* g_installed = nullptr;

void write_text(int fd, const char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

// Writes `v` in decimal with at least `width` digits at `p`; returns the end.
char* put_number(char* p, int64_t v, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 20);
    while (n < width) digits[n++] = '0';
    while (n > 0) *p++ = digits[--n];
    return p;
}

void on_fatal(int sig, siginfo_t* info, void* uc) {
    // SA_RESETHAND has already put the default action back: a fault in here is not caught.
    int fd = -1;
    const CrashLog* log = g_installed;
    if (log && log->dir_fd >= 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        char name[64];
        crash_log_name(now.tv_sec, static_cast<long>(::getpid()), name);
        fd =
            ::openat(log->dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd >= 0) {
        char line[600];
        std::snprintf(line, sizeof line, "signal = %d\nfault address = %016lX\n", sig,
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(info->si_addr)));
        write_text(fd, line);
#if defined(__x86_64__)
        const auto* ctx = static_cast<const ucontext_t*>(uc);
        std::snprintf(line, sizeof line, "RIP = %016lX\n",
                      static_cast<unsigned long>(ctx->uc_mcontext.gregs[REG_RIP]));
        write_text(fd, line);
#endif
        void* frames[64];
        int n = backtrace(frames, 64);
        for (int i = 0; i < n; ++i) {
            Dl_info di{};
            uintptr_t a = reinterpret_cast<uintptr_t>(frames[i]);
            if (dladdr(frames[i], &di) && di.dli_fname) {
                const char* base = std::strrchr(di.dli_fname, '/');
                base = base ? base + 1 : di.dli_fname;
                std::snprintf(
                    line, sizeof line, "%016lX %s+%04lX\n", static_cast<unsigned long>(a), base,
                    static_cast<unsigned long>(a - reinterpret_cast<uintptr_t>(di.dli_fbase)));
            } else {
                std::snprintf(line, sizeof line, "%016lX\n", static_cast<unsigned long>(a));
            }
            write_text(fd, line);
        }
        ::close(fd);
        if (log->oldest[0]) ::unlinkat(log->dir_fd, log->oldest, 0);
    }
    // A fault returns to the faulting instruction and ends the process with the default
    // action; a signal sent by a call (abort, raise, kill) would not come again: send it.
    if (sig == SIGABRT || info->si_code <= 0) raise(sig);
}

bool is_log_name(const std::string& n) {
    return n.size() > 10 && n.rfind("crash-", 0) == 0 && n.compare(n.size() - 4, 4, ".log") == 0;
}

// The state folder: $XDG_STATE_HOME/tolven when that is absolute, else ~/.local/state/tolven.
fs::path state_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return fs::path(state) / "tolven";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".local/state/tolven";
    return {};
}

} // namespace

char* crash_log_name(int64_t t, long pid, char* out) {
    // The civil date of day number `days` (days since 1970-01-01), without the C library.
    int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    int64_t secs = t - days * 86400;
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char* p = out;
    for (const char* s = "crash-"; *s;) *p++ = *s++;
    p = put_number(p, std::clamp<int64_t>(year, 0, 9999), 4);
    p = put_number(p, month, 2);
    p = put_number(p, day, 2);
    *p++ = '-';
    p = put_number(p, secs / 3600, 2);
    p = put_number(p, secs / 60 % 60, 2);
    p = put_number(p, secs % 60, 2);
    *p++ = '-';
    p = put_number(p, pid < 0 ? 0 : pid, 1);
    for (const char* s = ".log"; *s;) *p++ = *s++;
    *p = '\0';
    return out;
}

CrashLog::~CrashLog() {
    if (g_installed == this) g_installed = nullptr;
    if (dir_fd >= 0) ::close(dir_fd);
}

void crash_log_install(CrashLog& log) {
    g_installed = nullptr;
    log.folder.clear();
    if (log.dir_fd >= 0) ::close(log.dir_fd);
    log.dir_fd = -1;
    log.oldest[0] = '\0';
    fs::path dir = state_folder();
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir.parent_path(), ec);
        ::mkdir(dir.c_str(), 0700);
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        // Only a folder of ours that no one else may write into.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::getuid() &&
            (st.st_mode & 022) == 0) {
            log.dir_fd = fd;
            log.folder = dir.string() + "/";
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    if (log.dir_fd >= 0) {
        // The names sort by time: keep the newest, and note the oldest a crash would push out.
        std::vector<std::string> logs;
        if (DIR* d = ::fdopendir(::dup(log.dir_fd))) {
            while (dirent* e = ::readdir(d))
                if (is_log_name(e->d_name)) logs.push_back(e->d_name);
            ::closedir(d);
        }
        std::sort(logs.begin(), logs.end());
        size_t kept = static_cast<size_t>(kCrashLogsKept);
        while (logs.size() > kept) {
            ::unlinkat(log.dir_fd, logs.front().c_str(), 0);
            logs.erase(logs.begin());
        }
        if (logs.size() == kept && logs.front().size() < sizeof log.oldest)
            std::snprintf(log.oldest, sizeof log.oldest, "%s", logs.front().c_str());
    }
    // backtrace loads its unwinder on first use; do that now, not inside the handler.
    void* warm[2];
    backtrace(warm, 2);
    g_installed = &log;
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal;
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(s, &sa, nullptr);
}

} // namespace tolven::shell
