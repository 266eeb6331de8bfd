#include "platform/temp_sweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/tempdir.h"

namespace tolven {

namespace {

// The start time (clock ticks since boot) of process `pid`, 0 when it cannot be read.
unsigned long long start_time(long pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[1024];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 0;
    buf[n] = '\0';
    // The name in parentheses may hold anything: the fields follow the last ')'.
    const char* p = std::strrchr(buf, ')');
    if (!p) return 0;
    // Field 3 (state) follows; the start time is field 22.
    int field = 2;
    for (++p; *p && field < 22; ++p)
        if (*p == ' ') ++field;
    return std::strtoull(p, nullptr, 10);
}

bool read_record(const std::string& folder, long& pid, unsigned long long& start) {
    std::string path = folder + kTempOwnerFile;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return false;
    buf[n] = '\0';
    return std::sscanf(buf, "%ld %llu", &pid, &start) == 2 && pid > 0;
}

bool is_sweep_name(const char* name) {
    return std::strncmp(name, "tolven-", 7) == 0 && std::strlen(name) == 13;
}

} // namespace

bool temp_owner_record(const std::string& folder) {
    std::string path = folder + kTempOwnerFile;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    long pid = static_cast<long>(::getpid());
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%ld %llu\n", pid, start_time(pid));
    bool ok = n > 0 && ::write(fd, buf, static_cast<size_t>(n)) == n;
    ::close(fd);
    return ok;
}

bool temp_owner_alive(const std::string& folder) {
    long pid = 0;
    unsigned long long start = 0;
    if (!read_record(folder, pid, start)) return true;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    // The number is in use: by the owner only when it started when the owner did.
    unsigned long long now = start_time(pid);
    return start == 0 || now == 0 || now == start;
}

int temp_sweep_stale(const std::string& parent_in) {
    std::string parent = parent_in;
    if (parent.empty()) {
        const char* base = std::getenv("TMPDIR");
        parent = base && *base ? base : "/tmp";
    }
    if (parent.back() != '/') parent += '/';
    DIR* dir = ::opendir(parent.c_str());
    if (!dir) return 0;
    const uid_t me = ::getuid();
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        if (!is_sweep_name(e->d_name)) continue;
        std::string folder = parent + e->d_name + "/";
        struct stat st;
        if (::lstat(folder.substr(0, folder.size() - 1).c_str(), &st) != 0) continue;
        if (!S_ISDIR(st.st_mode) || st.st_uid != me) continue;
        long pid = 0;
        unsigned long long start = 0;
        if (!read_record(folder, pid, start)) {
            // A run killed between making its folder and writing its record: once the folder
            // is older than any run takes to write one, nobody is making it any more.
            if (::time(nullptr) - st.st_mtime < kTempRecordGraceSeconds) continue;
        } else if (temp_owner_alive(folder)) {
            continue;
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        if (!ec) ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace tolven
