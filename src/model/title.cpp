#include "model/title.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "model/doll.h"
#include "model/text.h"

namespace tolven {

namespace {

// Finds `needle` in code page 932 text at character boundaries only, so that the trail
// byte of one character and the lead byte of the next never make a false match.
bool sjis_contains(std::string_view text, std::string_view needle, bool ignore_case) {
    for (size_t i = 0; i + needle.size() <= text.size();) {
        bool hit = ignore_case ? ascii_iequal(text.substr(i, needle.size()), needle)
                               : text.compare(i, needle.size(), needle) == 0;
        if (hit) return true;
        i += sjis_lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    return false;
}

bool ascii_space(unsigned char c) {
    return c < 0x80 && std::isspace(c);
}

} // namespace

int32_t title_offer(int32_t best, const char* line, std::string& title) {
    if (line[0] == '%' || line[0] == '#') return 2147483647;
    if (line[0] == '(' || line[0] == '[' || line[0] == '=') return best;

    std::string_view t(line);
    if (!t.empty() && t.front() == ';') t.remove_prefix(1);
    if (!t.empty() && t.back() == '\n') t.remove_suffix(1);
    if (!t.empty() && t.back() == ';') t.remove_suffix(1);
    if (t.size() >= 2 && t.front() == t.back())
        t = t.substr(1, t.size() - 2);
    else if (t.size() == 1)
        t = {}; // first and last are the same character
    while (!t.empty() && ascii_space(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);

    if (t.empty()) return best;
    bool decoration = true; // the first two characters repeated, as in "-=-=-=" or "*****"
    for (size_t i = 2; i < t.size() && decoration; ++i) decoration = t[i] == t[i % 2];
    if (decoration) return best;

    int32_t score = 0;
    for (const char* w : {".cnf", ":KISS_DATA", "nifty"})
        if (sjis_contains(t, w, true)) --score;
    if (sjis_contains(t, "CNF Maker", false)) --score;
    if (sjis_contains(t, "by", true))
        --score;
    else if (sjis_contains(t, "\x8D\xEC", false) && !sjis_contains(t, "\x8C\xB4\x8D\xEC", false))
        --score;
    else if (sjis_contains(t, "\x82\xE6\x82\xE8", false))
        --score;
    else if (sjis_contains(t, "from", true))
        --score;
    else if (sjis_contains(t, "\x81\x75", false))
        ++score;
    if (sjis_contains(t, "\x82\xBF\x82\xE1\x82\xF1", false)) ++score;
    if (t.find('"') != std::string_view::npos) ++score;

    if (title.empty() || score > best) {
        // Cut at a character boundary, so that no lead byte is left without its trail byte.
        size_t n = 0;
        while (n < t.size()) {
            size_t len = sjis_lead(static_cast<unsigned char>(t[n])) && n + 1 < t.size() ? 2 : 1;
            if (n + len > static_cast<size_t>(kTitleMax)) break;
            n += len;
        }
        title.assign(t.substr(0, n));
        return score;
    }
    return best;
}

} // namespace tolven
