#include "cli/shown_name.h"

#include <cstdio>

#include "model/text.h"

namespace tolven::cli {

std::string shown_name(const std::string& raw) {
    std::string utf8 = cp932_to_utf8(raw);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // C1 controls arrive in UTF-8 as C2 80..C2 9F.
        bool c1 = c == 0xC2 && i + 1 < utf8.size() &&
                  static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) {
            unsigned value = c1 ? static_cast<unsigned char>(utf8[++i]) : c;
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", value);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace tolven::cli
