#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace tolven::test {

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    Child c;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return c;
    if (pid == 0) {
        // The child starts with the default dispositions, whatever the test installed.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    c.pid = pid;
    return c;
}

int wait_for(Child& c, double seconds) {
    if (c.pid <= 0) return -1;
    int status = 0;
    bool ended = wait_until(seconds, [&] { return ::waitpid(c.pid, &status, WNOHANG) == c.pid; });
    if (!ended) {
        ::kill(c.pid, SIGKILL);
        ::waitpid(c.pid, &status, 0);
        status = -1;
    }
    c.pid = -1;
    return status;
}

bool wait_until(double seconds, const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<std::string> names_with_prefix(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) == 0) out.push_back(n);
    }
    return out;
}

} // namespace tolven::test
