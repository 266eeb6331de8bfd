#include "model/text.h"

#include <cerrno>
#include <iconv.h>

namespace tolven {

namespace {

// Converts with iconv, replacing what does not convert; `bad` is the replacement.
std::string convert(const char* to, const char* from, std::string_view in, std::string_view bad,
                    size_t bad_input_len) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (unsigned char c : in) out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[1024];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An invalid or incomplete sequence: replace one character and go on.
            out.append(bad);
            size_t skip = bad_input_len;
            if (bad_input_len == 0) { // one UTF-8 character
                skip = 1;
                while (skip < left && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80)
                    ++skip;
            }
            if (skip > left) skip = left;
            src += skip;
            left -= skip;
        }
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv_close(cd);
    return out;
}

} // namespace

std::string cp932_to_utf8(std::string_view bytes) {
    bool ascii = true;
    for (unsigned char c : bytes)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return std::string(bytes);
    return convert("UTF-8", "CP932", bytes, "\xEF\xBF\xBD", 1);
}

std::string utf8_to_cp932(std::string_view text) {
    return convert("CP932", "UTF-8", text, "?", 0);
}

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

size_t sjis_last_separator(std::string_view s, bool slash) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (sjis_lead(c) && i + 1 < s.size())
            ++i;
        else if (c == '\\' || (slash && c == '/'))
            found = i;
    }
    return found;
}

} // namespace tolven
