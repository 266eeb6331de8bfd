#include "platform/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/temp_sweep.h"

namespace tolven {

namespace {

// The folder of this run; several stages on several threads may ask for it at once.
std::mutex g_lock;
std::string g_dir;
bool g_registered = false;

void remove_at_exit() {
    private_temp_dir_remove();
}

} // namespace

const std::string& private_temp_dir() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_dir.empty()) return g_dir;
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tolven-XXXXXX";
    if (!mkdtemp(tmpl.data())) return g_dir; // mkdtemp makes the folder with mode 0700
    g_dir = tmpl + "/";
    temp_owner_record(g_dir);
    if (!g_registered) {
        std::atexit(remove_at_exit);
        g_registered = true;
    }
    return g_dir;
}

std::string private_temp_subdir() {
    std::string base = private_temp_dir();
    if (base.empty()) return {};
    std::string tmpl = base + "stage-XXXXXX";
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl + "/";
}

void private_temp_dir_remove() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    g_dir.clear();
}

std::string safe_member_name(const std::string& name) {
    size_t cut = name.find_last_of("/\\");
    std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    if (last.empty() || last == "." || last == ".." || last.find('\0') != std::string::npos)
        return {};
    return last;
}

} // namespace tolven
