#include "save/cnf_lines.h"

#include <algorithm>

namespace tolven {

namespace {

bool ascii_ws(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Blanks as the reader skips them: ASCII white space and the ideographic space 0x81 0x40.
size_t skip_blanks(std::string_view s, size_t i) {
    for (;;) {
        if (i < s.size() && ascii_ws(s[i]))
            ++i;
        else if (i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0x81 &&
                 static_cast<unsigned char>(s[i + 1]) == 0x40)
            i += 2;
        else
            return i;
    }
}

size_t skip_ascii_ws(std::string_view s, size_t i) {
    while (i < s.size() && ascii_ws(s[i])) ++i;
    return i;
}

// A decimal number as the reader takes it (white space, a sign, digits; saturated to 32 bits);
// the position after it, or npos.
size_t read_decimal(std::string_view s, size_t i, int32_t* value = nullptr) {
    i = skip_ascii_ws(s, i);
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    const size_t digits = i;
    int64_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (v <= INT32_MAX) v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (i == digits) return std::string_view::npos;
    if (neg) v = -v;
    if (value) *value = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    return i;
}

int16_t to16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// What the reader's line buffer holds of a line: at most 256 bytes, up to a NUL.
std::string_view as_read(std::string_view body) {
    body = body.substr(0, 256);
    return body.substr(0, std::min(body.size(), body.find('\0')));
}

// The items of one line from byte i, continuing the group's object count.
void read_items(SetGroup& g, size_t line, std::string_view s, size_t i) {
    g.append_line = line;
    g.append_at = i;
    for (;;) {
        i = skip_blanks(s, i);
        SetItem item;
        item.line = line;
        item.begin = i;
        item.object = g.next_object;
        if (i < s.size() && s[i] == '*') {
            item.star = true;
            item.end = i + 1;
        } else {
            int32_t x = 0, y = 0;
            size_t q = read_decimal(s, i, &x);
            if (q == std::string_view::npos) return;
            q = skip_ascii_ws(s, q);
            if (q >= s.size() || s[q] != ',') return;
            q = read_decimal(s, q + 1, &y);
            if (q == std::string_view::npos) return;
            item.x = to16(x);
            item.y = to16(y);
            item.end = q;
        }
        i = item.end;
        g.items.push_back(item);
        g.append_at = i;
        if (g.next_object < INT32_MAX) ++g.next_object;
    }
}

} // namespace

ReadText split_text(std::string_view all) {
    ReadText t;
    if (!all.empty() && all.back() == 0x1A) all.remove_suffix(1);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t i = pos;
        while (i < all.size() && all[i] != '\n' && all[i] != '\r' && all[i] != 0x1A) ++i;
        if (i < all.size() && all[i] == 0x1A) {
            if (i > pos) t.lines.push_back({all.substr(pos, i - pos), {}});
            t.tail = all.substr(i);
            return t;
        }
        size_t e = i;
        if (e < all.size()) e += all[e] == '\r' && e + 1 < all.size() && all[e + 1] == '\n' ? 2 : 1;
        t.lines.push_back({all.substr(pos, i - pos), all.substr(i, e - i)});
        pos = e;
    }
    return t;
}

std::string_view text_eol(const ReadText& t) {
    for (const Line& l : t.lines)
        if (!l.eol.empty()) return l.eol;
    return "\r\n";
}

size_t size_line_rest(std::string_view body) {
    std::string_view s = as_read(body);
    size_t p = read_decimal(s, 1);
    if (p == std::string_view::npos) return p;
    p = skip_blanks(s, p);
    if (p >= s.size()) return std::string_view::npos;
    p = read_decimal(s, p + 1);
    if (p == std::string_view::npos) return p;
    p = skip_blanks(s, p);
    if (p >= s.size() || s[p] != ')') return std::string_view::npos;
    return p + 1;
}

CnfLayout cnf_layout(const ReadText& t, size_t walked) {
    CnfLayout out;
    walked = std::min(walked, t.lines.size());
    // The line that ended the walk still took effect when it was a playfield line: its width
    // (and height) are stored before the syntax is found wrong.
    const size_t seen = walked < t.lines.size() ? walked + 1 : walked;
    for (size_t li = 0; li < seen; ++li) {
        std::string_view s = as_read(t.lines[li].body);
        if (s.empty() || (li == walked && s[0] != '(')) continue;
        if (s[0] == '$') {
            // The reader ends its walk at an eleventh set line or one without a group.
            size_t p = out.sets.size() < 10 ? read_decimal(s, 1) : std::string_view::npos;
            if (p == std::string_view::npos) break;
            SetGroup g;
            g.lines.push_back(li);
            read_items(g, li, s, p);
            out.sets.push_back(std::move(g));
        } else if (s[0] == ' ' && !out.sets.empty()) {
            SetGroup& g = out.sets.back();
            g.lines.push_back(li);
            read_items(g, li, s, 0);
        } else if (s[0] == '#') {
            int32_t number = 0;
            if (read_decimal(s, 1, &number) != std::string_view::npos)
                out.first_cel_line.emplace(number, li);
        } else if (s[0] == '(') {
            int32_t w = 0, h = 0;
            size_t p = read_decimal(s, 1, &w);
            if (p == std::string_view::npos) continue;
            out.map_w = w;
            size_t q = skip_blanks(s, p);
            if (q >= s.size() || read_decimal(s, q + 1, &h) == std::string_view::npos) continue;
            out.map_h = h;
            if (li < walked) out.size_line = static_cast<long>(li);
        }
    }
    return out;
}

} // namespace tolven
