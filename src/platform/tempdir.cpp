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
void (*g_first_use)() = nullptr;

void remove_at_exit() {
    private_temp_dir_remove();
}

} // namespace

const std::string& private_temp_dir() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_dir.empty()) return g_dir;
    if (g_first_use) {
        void (*first_use)() = g_first_use;
        g_first_use = nullptr;
        first_use();
    }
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

void private_temp_dir_on_first_use(void (*first_use)()) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_first_use = first_use;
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
    // Names are code page 932: a backslash byte right after a lead byte is the second half of
    // a character ("\x83\x5C"), not a separator.
    size_t cut = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < name.size())
            ++i;
        else if (c == '/' || c == '\\')
            cut = i;
    }
    std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    if (last.empty() || last == "." || last == "..") return {};
    // Control bytes (a NUL, line feeds, escape sequences) make no file name of ours.
    for (unsigned char c : last)
        if (c < 0x20 || c == 0x7F) return {};
    return last;
}

} // namespace tolven
