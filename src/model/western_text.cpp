#include "model/western_text.h"

#include <iconv.h>

#include <cstdint>

namespace tolven {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

void append_utf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Windows-1252's 0x80-0x9F; 0 where it defines no character.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string single_byte_to_utf8(std::string_view bytes, bool windows) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto c = static_cast<uint8_t>(ch);
        if (c < 0x80) {
            out += ch;
        } else if (c < 0xA0) {
            const uint16_t cp = windows ? kCp1252High[c - 0x80] : 0;
            if (cp)
                append_utf8(cp, out);
            else
                out += kReplacement;
        } else {
            append_utf8(c, out);
        }
    }
    return out;
}

} // namespace

std::string windows1252_to_utf8(std::string_view bytes) {
    return single_byte_to_utf8(bytes, true);
}

std::string latin1_to_utf8(std::string_view bytes) {
    return single_byte_to_utf8(bytes, false);
}

int utf16_bom(std::string_view bytes) {
    if (bytes.size() < 2) return 0;
    const auto b0 = static_cast<uint8_t>(bytes[0]), b1 = static_cast<uint8_t>(bytes[1]);
    if (b0 == 0xFF && b1 == 0xFE) return 1;
    if (b0 == 0xFE && b1 == 0xFF) return 2;
    return 0;
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
    if (utf16_bom(bytes) != 0) bytes.remove_prefix(2);
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](size_t i) -> uint32_t {
        const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
        return big_endian ? (uint32_t(a) << 8 | b) : (uint32_t(b) << 8 | a);
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            out += kReplacement;
        else
            append_utf8(u, out);
    }
    if (i < bytes.size()) out += kReplacement;
    return out;
}

Jis0212::~Jis0212() {
    if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

bool Jis0212::append(unsigned char b1, unsigned char b2, std::string& out) {
    if (b1 < 0xA1 || b1 > 0xFE || b2 < 0xA1 || b2 > 0xFE || failed_) return false;
    if (!cd_) {
        iconv_t cd = iconv_open("UTF-8", "EUC-JP");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            failed_ = true;
            return false;
        }
        cd_ = cd;
    }
    auto cd = static_cast<iconv_t>(cd_);
    char in[3] = {'\x8F', static_cast<char>(b1), static_cast<char>(b2)};
    char buf[8];
    char* ip = in;
    char* op = buf;
    size_t in_left = sizeof in, out_left = sizeof buf;
    const size_t r = iconv(cd, &ip, &in_left, &op, &out_left);
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    if (r == static_cast<size_t>(-1) || in_left != 0) return false;
    out.append(buf, static_cast<size_t>(op - buf));
    return true;
}

} // namespace tolven
