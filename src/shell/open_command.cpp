#include "shell/open_command.h"

#include <cstring>

namespace tolven::shell {

std::optional<std::string> parse_open_command(const std::string& text) {
    static const char kPrefix[] = "[open(";
    const size_t n = std::strlen(kPrefix);
    if (text.compare(0, n, kPrefix) != 0) return std::nullopt;
    std::string path;
    size_t i = n;
    if (i < text.size() && text[i] == '"') {
        for (++i;; ++i) {
            if (i >= text.size()) return std::nullopt; // no closing quote
            if (text[i] == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    path += '"';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            path += text[i];
        }
    } else {
        while (i < text.size() && !std::strchr("()[],", text[i])) path += text[i++];
    }
    if (i >= text.size() || text[i] != ')') return std::nullopt;
    return path;
}

} // namespace tolven::shell
