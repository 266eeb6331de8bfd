#include "platform/exit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/tempdir.h"

namespace tolven {

namespace {

int g_pipe[2] = {-1, -1};
std::once_flag g_once;

void on_signal(int sig) {
    int saved = errno; // the interrupted code may look at errno
    unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
    errno = saved;
}

void install() {
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    // A full pipe drops the signal rather than blocking the handler.
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

} // namespace

int exit_signals_install() {
    std::call_once(g_once, install);
    return g_pipe[0];
}

void exit_by_signal(int sig) {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

bool exit_signals_cleanup_and_end() {
    int fd = exit_signals_install();
    if (fd < 0) return false;
    try {
        std::thread([fd] {
            unsigned char b = 0;
            while (::read(fd, &b, 1) != 1) {
                if (errno != EINTR) return;
            }
            private_temp_dir_remove();
            exit_by_signal(b);
        }).detach();
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace tolven
