#include "shell/cmdline.h"

#include <filesystem>

#include "model/archive.h"
#include "model/doll.h"
#include "model/dollfile.h"
#include "model/text.h"
#include "model/trace.h"
#include "shell/shell_state.h"

namespace tolven::shell {

namespace fs = std::filesystem;

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// The text from the last "." of the last path component; empty without one.
std::string extension_of(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

// The full path, without trailing separators (a folder named "dolls\" is "dolls").
std::string full_path(std::string path) {
    while (path.size() > 1 && is_separator(path.back())) path.pop_back();
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    std::string out = ec ? path : p.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

enum class SwitchKind { kKnown, kUninstall, kUnknown };

// Handles a switch (text after its "/" or "-"): the first letter counts for d, e and j.
SwitchKind read_switch(const std::string& text, Switches& sw) {
    if (ascii_iequal(text, "uninst")) return SwitchKind::kUninstall;
    // The bottom-up image switch of old: accepted, with nothing left for it to change.
    if (ascii_iequal(text, "nodibsection")) return SwitchKind::kKnown;
    if (text == "-debug") {
        sw.debug = true;
        return SwitchKind::kKnown;
    }
    if (text.empty()) return SwitchKind::kUnknown;
    switch (text[0]) {
    case 'd':
    case 'D':
        sw.debug = true;
        return SwitchKind::kKnown;
    case 'e':
    case 'E':
        sw.english_set = true;
        sw.english = true;
        return SwitchKind::kKnown;
    case 'j':
    case 'J':
        sw.english_set = true;
        sw.english = false;
        return SwitchKind::kKnown;
    default:
        return SwitchKind::kUnknown;
    }
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

void read_configuration(const std::string& path, Doll& d, ShellState& s, Switches& sw) {
    size_t slash = path.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::error_code ec;
    if (extension_of(name).empty() && !fs::exists(path, ec)) name += ".cnf";
    if (!exists(folder + name)) sw.missing.push_back(folder + name);
    s.cnf_name = name;
    trace_printf(d, "CNF: %s\n", s.cnf_name.c_str());
    if (!folder.empty()) storage_push_front(d, full_path(folder).c_str(), kStorageFolder, 0);
    s.file_title = name;
}

} // namespace

bool is_message_window_command_line(const std::vector<std::string>& args) {
    return args.size() == 1 && args[0] == "notepad";
}

CmdlineResult read_cmdline(const std::vector<std::string>& tokens, Doll& d, ShellState& s,
                           Switches& sw) {
    for (const std::string& t : tokens) {
        if (t.empty()) continue;
        if (t[0] == '-' || t[0] == '/') {
            // An absolute path also begins with "/": it is a path when it names something
            // that exists or holds a further separator, a switch otherwise.
            bool path_like = t[0] == '/' && (t.find('/', 1) != std::string::npos || fs::exists(t));
            if (!path_like) {
                SwitchKind k = read_switch(t.substr(1), sw);
                if (k == SwitchKind::kUninstall) {
                    sw.uninstall = true;
                    return CmdlineResult::kEnd;
                }
                if (k == SwitchKind::kUnknown && sw.unknown.empty()) sw.unknown = t;
                continue;
            }
        }
        std::error_code ec;
        if (is_separator(t.back()) || fs::is_directory(t, ec)) {
            if (!exists(t)) sw.missing.push_back(t);
            std::string p = full_path(t);
            storage_push_front(d, p.c_str(), kStorageFolder, 0);
            trace_printf(d, "DIR: %s\n", p.c_str());
        } else if (archive_extension(t)) {
            if (!exists(t)) sw.missing.push_back(t);
            std::string p = full_path(t);
            storage_push_front(d, p.c_str(), kStorageArchive, 0);
            trace_printf(d, "LZH: %s\n", p.c_str());
        } else {
            read_configuration(t, d, s, sw);
        }
    }
    if (!d.locations.empty() && s.cnf_name.empty()) s.cnf_name = "*.cnf";
    if (d.locations.empty() && !s.cnf_name.empty()) {
        std::error_code ec;
        std::string cwd = fs::current_path(ec).string();
        storage_push_front(d, cwd.c_str(), kStorageFolder, 0);
    }
    return CmdlineResult::kGo;
}

} // namespace tolven::shell
