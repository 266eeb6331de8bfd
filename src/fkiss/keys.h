// Key names of the keyboard events and queries: "up", "down", "left", "right", "space", the
// digits and the letters, written in any case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolven {

// Key numbers: letters and digits are their upper-case ASCII codes, the space 32; the arrows
// follow from kKeyUp.
inline constexpr int32_t kKeySpace = 32;
inline constexpr int32_t kKeyUp = 0x101;
inline constexpr int32_t kKeyDown = 0x102;
inline constexpr int32_t kKeyLeft = 0x103;
inline constexpr int32_t kKeyRight = 0x104;

// The number of a key name (ASCII case ignored), or 0 for a name no key has. Cannot fail.
int32_t fkiss_key_id(std::string_view name);

// The name of a key number, as a script writes it ("up", "A", "7"); empty for no key.
std::string fkiss_key_name(int32_t id);

// Reads key names one after another from `text` ("upA7" gives up, A and 7), calling `visit`
// with each key number; unknown characters are skipped. Cannot fail.
template <typename Visit> void fkiss_for_each_key(std::string_view text, Visit visit) {
    static constexpr std::string_view kWords[] = {"up", "down", "left", "right", "space"};
    static constexpr int32_t kIds[] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeySpace};
    size_t i = 0;
    while (i < text.size()) {
        bool matched = false;
        for (size_t w = 0; w < 5 && !matched; ++w) {
            std::string_view word = kWords[w];
            if (text.size() - i < word.size()) continue;
            bool same = true;
            for (size_t k = 0; k < word.size() && same; ++k) same = (text[i + k] | 0x20) == word[k];
            if (!same) continue;
            visit(kIds[w]);
            i += word.size();
            matched = true;
        }
        if (matched) continue;
        int32_t id = fkiss_key_id(text.substr(i, 1));
        if (id) visit(id);
        ++i;
    }
}

} // namespace tolven
