#include "model/title_names.h"

#include "model/text.h"

namespace tolven {

namespace {

// The length of the character at `i`: 2 for a lead byte with a byte after it, else 1.
size_t char_len(std::string_view s, size_t i) {
    return sjis_lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The position of the character `ch` (one or two bytes) at or after `from`, read character by
// character; npos when absent.
size_t find_char(std::string_view s, std::string_view ch, size_t from) {
    for (size_t i = from; i < s.size(); i += char_len(s, i))
        if (s.substr(i, ch.size()) == ch && char_len(s, i) == ch.size()) return i;
    return std::string_view::npos;
}

constexpr std::string_view kOpen = "\x81\x79";  // 【
constexpr std::string_view kName = "\x96\xBC";  // 名
constexpr std::string_view kClose = "\x81\x7A"; // 】

} // namespace

std::string title_for_names(std::string_view title) {
    if (title.substr(0, kOpen.size()) != kOpen) return std::string(title);
    const size_t name = find_char(title, kName, kOpen.size());
    if (name == std::string_view::npos) return std::string(title);
    const size_t close = find_char(title, kClose, name + kName.size());
    if (close == std::string_view::npos || close + kClose.size() >= title.size())
        return std::string(title);
    return std::string(title.substr(close + kClose.size()));
}

std::string file_name_safe(std::string_view name) {
    std::string out(name);
    for (size_t i = 0; i < out.size();) {
        const size_t n = char_len(out, i);
        if (n == 1) {
            const unsigned char c = static_cast<unsigned char>(out[i]);
            if (c == 0 || std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) !=
                              std::string_view::npos)
                out[i] = '_';
            else if (c < 0x20 || c == 0x7F)
                out[i] = ' ';
        }
        i += n;
    }
    return out;
}

} // namespace tolven
