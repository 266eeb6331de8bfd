// Sections:
//   1. Lines of the text as read
//   2. Cel, set and palette lines
//   3. Rewriting
//   4. Generating
//   5. Committing
#include "save/cnf_write.h"

#include <cstdio>
#include <cstring>

#include "model/doll.h"
#include "model/trace.h"

namespace tolven {

namespace {

// ---------------------------------------------------------------------------------------
// 1. Lines of the text as read

// One physical line: its bytes without the line end, and the line end (LF, CR LF, a lone CR,
// or nothing for a last line that has none).
struct Line {
    std::string_view body;
    std::string_view eol;
};

// The text as the reader sees it: lines up to the first 0x1A (the reader stops there), and the
// bytes from that mark on (without the 0x1A the doll appends to its copy).
struct ReadText {
    std::vector<Line> lines;
    std::string_view tail;
};

ReadText split_text(const std::vector<char>& cnf_text) {
    ReadText t;
    std::string_view all(cnf_text.data(), cnf_text.size());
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

// The line end most lines of the text use: the first line's, CR LF when none has one.
std::string_view text_eol(const ReadText& t) {
    for (const Line& l : t.lines)
        if (!l.eol.empty()) return l.eol;
    return "\r\n";
}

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

// A decimal number as the reader takes it (white space, a sign, digits); the position after
// it, or npos.
size_t skip_decimal(std::string_view s, size_t i) {
    while (i < s.size() && ascii_ws(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i == digits ? std::string_view::npos : i;
}

// Where the text after the size line's closing parenthesis begins, or npos when the line does
// not hold two numbers and the parenthesis (it is then copied as it was).
size_t size_line_rest(std::string_view body) {
    // The reader sees at most 255 characters of a line.
    std::string_view s = body.substr(0, 255);
    size_t p = skip_decimal(s, 1);
    if (p == std::string_view::npos) return p;
    p = skip_blanks(s, p);
    if (p >= s.size() || s[p] == '\0') return std::string_view::npos;
    p = skip_decimal(s, p + 1);
    if (p == std::string_view::npos) return p;
    p = skip_blanks(s, p);
    if (p >= s.size() || s[p] != ')') return std::string_view::npos;
    return p + 1;
}

void append_line(std::string& out, const Line& l) {
    out.append(l.body);
    out.append(l.eol);
}

// ---------------------------------------------------------------------------------------
// 3. Rewriting

// Object numbers up to this are positioned by set lines; one beyond would need a line of
// millions of "*".
constexpr int32_t kMaxPositionedObject = 32767;

struct Rewriter {
    const Doll& d;
    CnfText& t;
    std::string_view eol_default;
    int32_t written = 0; // `#` lines written so far (n)

    // Notes what the cel needs on disk besides its line.
    void cel_file_needs(Cel* c) {
        if (!(c->flags & kCelHasFile))
            t.cel_files.push_back(c);
        else if ((c->flags & kCelRewriteHead) && !(c->flags & kCelPicture))
            t.cel_headers.push_back(c); // a picture file has no header: it is kept as it is
    }
    void new_line(Cel* c, std::string_view eol) {
        cel_file_needs(c);
        cel_line_write(*c, eol.empty() ? eol_default : eol, t.text);
        t.ordinals.emplace_back(c, ++written);
    }
    void kept_line(Cel* c, const Line& l) {
        cel_file_needs(c);
        append_line(t.text, l);
        t.ordinals.emplace_back(c, ++written);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// 2. Cel, set and palette lines

void cel_line_write(const Cel& cel, std::string_view eol, std::string& out) {
    const DollObject* o = cel.obj;
    int32_t number = o ? o->number : 0;
    char buf[64];
    if (o && o->fix0 != 0 && o->first_cel() == &cel)
        std::snprintf(buf, sizeof buf, "#%d.%d\t", number, o->fix0);
    else
        std::snprintf(buf, sizeof buf, "#%d\t", number);
    out += buf;
    out += cel.name;
    std::snprintf(buf, sizeof buf, "\t*%d\t:", cel.palette);
    out += buf;
    for (int s = 0; s < kSets; ++s) {
        if (cel.sets[s]) {
            out += static_cast<char>('0' + s);
            out += ' ';
        } else {
            out += "  ";
        }
    }
    if (cel.alpha0 < 255 || cel.comment) out += "\t;";
    if (cel.alpha0 < 255) {
        std::snprintf(buf, sizeof buf, "%%t%d ", cel.alpha0 == 0 ? 256 : 255 - cel.alpha0);
        out += buf;
    }
    if (cel.comment) out += *cel.comment;
    out += eol;
}

void set_line_write(const Doll& d, int s, std::string_view eol, std::string& out) {
    // The reader takes lines of at most 255 characters before the line end.
    constexpr size_t kReaderLine = 255;
    const size_t wrap = d.wrap_min > 0 ? static_cast<size_t>(d.wrap_min) : 1;
    char buf[48];
    std::snprintf(buf, sizeof buf, "$%d", d.set_group[s]);
    std::string line = buf;
    bool any = false;
    auto flush = [&]() {
        out += line;
        out += eol;
        line.clear();
    };
    auto append = [&](std::string_view item) {
        if (!line.empty() && line.size() + item.size() > kReaderLine) flush();
        line += item;
        if (line.size() >= wrap) flush();
    };
    int32_t next = 0;
    for (const DollObject* o : doll_objects(d)) {
        if (s == 0) trace_printf(d, "#%d (%d,%d)\n", o->number, o->x[0], o->y[0]);
        if (o->number < next || o->number > kMaxPositionedObject) continue;
        if (o->x[s] == 0 && o->y[s] == 0) continue;
        for (int32_t i = next; i < o->number; ++i) append(" *");
        std::snprintf(buf, sizeof buf, " %d,%d", o->x[s], o->y[s]);
        append(buf);
        any = true;
        next = o->number + 1;
    }
    if (!any) append(" *");
    if (!line.empty()) flush();
}

void palette_lines_write(const Doll& d, std::string_view eol, std::string& out,
                         std::vector<int32_t>& palettes) {
    for (int32_t k = d.palette_count_at_end; k < d.palette_count && k < kMaxPaletteFiles; ++k) {
        out += '%';
        out += d.palette_files[k].name;
        char buf[32];
        std::snprintf(buf, sizeof buf, "\t;*%d", k);
        out += buf;
        out += eol;
        palettes.push_back(k);
    }
}

CnfText cnf_rewrite(const Doll& d) {
    CnfText t;
    ReadText in = split_text(d.cnf_text);
    Rewriter w{d, t, text_eol(in)};
    t.text.reserve(d.cnf_text.size() + 1024);

    const size_t walked =
        d.lines_walked >= 0 && static_cast<size_t>(d.lines_walked) < in.lines.size()
            ? static_cast<size_t>(d.lines_walked)
            : in.lines.size();
    const std::vector<int32_t>& missing = d.missing_cels;
    size_t j = 0;
    // The next cel in list order that has no line yet.
    size_t qi = 0;
    Cel* q = d.cels.empty() ? nullptr : d.cels.front();
    auto advance = [&] {
        ++qi;
        q = qi < d.cels.size() ? d.cels[qi] : nullptr;
    };
    int32_t a = 0;
    int dollars = 0;
    int32_t percents = 0;
    bool set_written[kSets] = {};
    bool palettes_written = false;
    bool in_regenerated_set = false; // the last line not beginning with a space was a set line
                                     // written anew (its continuations go with it)
    auto write_palettes = [&](std::string_view eol) {
        if (palettes_written) return;
        palette_lines_write(d, eol.empty() ? w.eol_default : eol, t.text, t.palettes);
        palettes_written = true;
    };

    for (size_t li = 0; li < walked; ++li) {
        const Line& l = in.lines[li];
        char kind = l.body.empty() ? '\n' : l.body[0];
        if (kind == ' ') {
            if (!in_regenerated_set) append_line(t.text, l);
            continue;
        }
        in_regenerated_set = false;
        switch (kind) {
        case '#': {
            // A text without palette lines gets the new palettes before its first cel.
            if (d.palette_lines == 0) write_palettes(l.eol);
            ++a;
            while (q && q->ordinal < a) {
                w.new_line(q, l.eol);
                advance();
            }
            if (q && q->ordinal == a) {
                if (q->flags & (kCelRegenLine | kCelRewriteHead))
                    w.new_line(q, l.eol);
                else
                    w.kept_line(q, l);
                advance();
            }
            if (a >= d.cel_lines) {
                while (q) {
                    w.new_line(q, l.eol);
                    advance();
                }
            }
            if (!missing.empty()) {
                while (j + 1 < missing.size() && missing[j] < a) ++j;
                if (j < missing.size() && missing[j] == a) {
                    append_line(t.text, l);
                    t.missing_cels.push_back(++w.written);
                    ++j;
                }
            }
            break;
        }
        case '$':
            if (dollars < kSets) {
                set_line_write(d, dollars, l.eol.empty() ? w.eol_default : l.eol, t.text);
                set_written[dollars] = true;
                ++dollars;
                in_regenerated_set = true;
            } else {
                append_line(t.text, l);
            }
            break;
        case '%':
            append_line(t.text, l);
            if (++percents == d.palette_lines) write_palettes(l.eol);
            break;
        case '(': {
            size_t rest = size_line_rest(l.body);
            if (rest == std::string_view::npos) {
                append_line(t.text, l);
                break;
            }
            char buf[48];
            std::snprintf(buf, sizeof buf, "(%d,%d)", d.map_width, d.map_height);
            t.text += buf;
            t.text.append(l.body.substr(rest));
            t.text.append(l.eol);
            break;
        }
        default:
            append_line(t.text, l);
            break;
        }
    }

    // What the walk has not placed yet goes where the reader will still see it: a last line
    // without line end first gets one.
    bool more = q || (!palettes_written && d.palette_count > d.palette_count_at_end);
    for (int s = 0; s < kSets; ++s) more = more || !set_written[s];
    if (more && !t.text.empty() && t.text.back() != '\n' && t.text.back() != '\r')
        t.text += w.eol_default;
    write_palettes(w.eol_default);
    for (; q; advance()) w.new_line(q, w.eol_default);
    for (int s = 0; s < kSets; ++s)
        if (!set_written[s]) set_line_write(d, s, w.eol_default, t.text);

    // Counts of the part the reader will take in.
    int32_t lines = 0, cels = 0, palettes = 0;
    {
        std::vector<char> copy(t.text.begin(), t.text.end());
        ReadText mine = split_text(copy);
        lines = static_cast<int32_t>(mine.lines.size());
        for (const Line& l : mine.lines) {
            if (!l.body.empty() && l.body[0] == '#') ++cels;
            if (!l.body.empty() && l.body[0] == '%') ++palettes;
        }
    }
    t.lines_walked = lines;
    t.cel_lines = cels;
    t.palette_lines = palettes;

    // The lines the reader never took in, and what followed the end-of-file mark.
    for (size_t li = walked; li < in.lines.size(); ++li) append_line(t.text, in.lines[li]);
    t.text.append(in.tail);
    return t;
}

// ---------------------------------------------------------------------------------------
// 4. Generating

CnfText cnf_generate(const Doll& d) {
    CnfText t;
    Rewriter w{d, t, "\r\n"};
    const std::string_view eol = "\r\n";
    std::string& o = t.text;
    char buf[64];
    o += ";(generated by TOLVEN v0.09u)";
    o += eol;
    o += eol;
    std::snprintf(buf, sizeof buf, "(%d,%d)", d.map_width, d.map_height);
    o += buf;
    o += eol;
    o += eol;
    palette_lines_write(d, eol, o, t.palettes);
    o += eol;
    std::snprintf(buf, sizeof buf, "[%d", d.border_index);
    o += buf;
    o += eol;
    o += eol;
    for (Cel* c : d.cels) w.new_line(c, eol);
    o += eol;
    for (int s = 0; s < kSets; ++s) set_line_write(d, s, eol, o);
    int32_t lines = 0, palettes = 0;
    for (size_t i = 0; i < o.size(); ++i) {
        if (o[i] == '\n') ++lines;
        if ((i == 0 || o[i - 1] == '\n') && o[i] == '%') ++palettes;
    }
    t.lines_walked = lines;
    t.cel_lines = w.written;
    t.palette_lines = palettes;
    return t;
}

// ---------------------------------------------------------------------------------------
// 5. Committing

void cnf_write_commit(Doll& d, const CnfText& t, std::string_view read_back) {
    for (const auto& [cel, n] : t.ordinals) {
        cel->ordinal = n;
        cel->flags &= static_cast<uint8_t>(~kCelRegenLine);
    }
    d.missing_cels = t.missing_cels;
    d.cel_lines = t.cel_lines;
    d.palette_lines = t.palette_lines;
    d.lines_walked = t.lines_walked;
    d.palette_count_at_end = d.palette_count;
    d.cnf_text.assign(read_back.begin(), read_back.end());
    d.cnf_text.push_back(0x1A);
    d.base_load_mode = 0;
}

} // namespace tolven
