// The viewer's texts from outside: execute texts of the open service (any local program of
// the user may send one) and recent-file lines split back into arguments. Both readers are
// free of Qt, so their sources are compiled into the harness as they are.
#include <cstdint>
#include <string>

#include "shell/open_command.cpp"
#include "shell/recent_line.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> path = tolven::shell::parse_open_command(text);
    // A path is never longer than the text it came from.
    if (path && path->size() > text.size()) __builtin_trap();
    const bool quoted = text.find('"') != std::string::npos;
    size_t total = 0;
    for (const std::string& a : tolven::shell::split_cmdline(text)) {
        // Without quotes, blanks only separate arguments.
        if (!quoted && a.find_first_of(" \t") != std::string::npos) __builtin_trap();
        total += a.size();
    }
    if (total > text.size()) __builtin_trap();
    return 0;
}
