#include "shell/crash_log.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tolven::shell {

namespace fs = std::filesystem;

namespace {

std::string g_path;
char g_path_c[4096];

void write_text(int fd, const char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void on_fatal(int sig, siginfo_t* info, void* uc) {
    // SA_RESETHAND has already put the default action back: a fault in here is not caught.
    int fd = g_path_c[0] ? ::open(g_path_c, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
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
    }
    // A fault returns to the faulting instruction and ends the process with the default
    // action; a signal sent by a call (abort, raise, kill) would not come again: send it.
    if (sig == SIGABRT || info->si_code <= 0) raise(sig);
}

bool writable_folder(const fs::path& p) {
    return ::access(p.c_str(), W_OK) == 0;
}

} // namespace

std::string log_path_for(const std::string& program) {
    fs::path p(program);
    if (p.has_extension())
        p.replace_extension(".LOG");
    else
        p += ".LOG";
    return p.string();
}

const std::string& crash_log_path() {
    return g_path;
}

void crash_log_install() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::string path;
    if (!ec && writable_folder(exe.parent_path())) {
        path = log_path_for(exe.string());
    } else {
        const char* state = std::getenv("XDG_STATE_HOME");
        const char* home = std::getenv("HOME");
        fs::path dir = state && *state ? fs::path(state) / "tolven"
                       : home && *home ? fs::path(home) / ".local/state/tolven"
                                       : fs::path();
        if (!dir.empty()) {
            fs::create_directories(dir, ec);
            if (writable_folder(dir)) path = (dir / "TOLVEN.LOG").string();
        }
    }
    g_path = path;
    std::snprintf(g_path_c, sizeof g_path_c, "%s", path.c_str());
    // backtrace loads its unwinder on first use; do that now, not inside the handler.
    void* warm[2];
    backtrace(warm, 2);
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal;
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(s, &sa, nullptr);
}

} // namespace tolven::shell
