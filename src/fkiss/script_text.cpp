#include "fkiss/script_text.h"

namespace tolven {

namespace {

// Optional blanks and sign; the position of the first digit and whether it was negative.
const char* read_sign(const char* p, bool* negative) {
    p = skip_script_blanks(p);
    *negative = false;
    if (*p == '+' || *p == '-') {
        *negative = *p == '-';
        ++p;
    }
    return p;
}

int digit_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Digits of one base; unsigned arithmetic so that long numbers wrap instead of overflowing.
const char* read_digits(const char* p, int base, uint32_t* value, bool* any) {
    uint32_t v = 0;
    *any = false;
    while (digit_value(static_cast<unsigned char>(*p)) < base) {
        v = v * static_cast<uint32_t>(base) +
            static_cast<uint32_t>(digit_value(static_cast<unsigned char>(*p)));
        *any = true;
        ++p;
    }
    *value = v;
    return p;
}

int32_t apply_sign(uint32_t v, bool negative) {
    return static_cast<int32_t>(negative ? 0u - v : v);
}

} // namespace

const char* skip_script_blanks(const char* p, bool full_width) {
    for (;;) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (script_blank(c)) {
            ++p;
        } else if (full_width && c == 0x81 && static_cast<unsigned char>(p[1]) == 0x40) {
            p += 2;
        } else {
            return p;
        }
    }
}

const char* read_decimal(const char* p, int32_t* value) {
    bool negative;
    const char* q = read_sign(p, &negative);
    uint32_t v;
    bool any;
    q = read_digits(q, 10, &v, &any);
    if (!any) return p;
    *value = apply_sign(v, negative);
    return q;
}

const char* read_integer(const char* p, int32_t* value) {
    bool negative;
    const char* q = read_sign(p, &negative);
    uint32_t v;
    bool any;
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') &&
        digit_value(static_cast<unsigned char>(q[2])) < 16) {
        q = read_digits(q + 2, 16, &v, &any);
    } else if (q[0] == '0') {
        q = read_digits(q, 8, &v, &any);
    } else {
        q = read_digits(q, 10, &v, &any);
    }
    if (!any) return p;
    *value = apply_sign(v, negative);
    return q;
}

const char* read_next_integer(const char* p, int32_t* value) {
    const char* q = skip_script_blanks(p);
    if (*q == ',') ++q;
    const char* r = read_integer(q, value);
    return r == q ? p : r;
}

const char* read_quoted(const char* p, std::string* text) {
    text->clear();
    if (*p != '"') return p;
    ++p;
    while (*p && *p != '"') {
        if (*p == '\\') {
            ++p;
            if (!*p) break;
            text->push_back(*p == 'n' ? '\n' : *p == 't' ? '\t' : *p);
            ++p;
        } else {
            text->push_back(*p++);
        }
    }
    if (*p == '"') ++p;
    return p;
}

} // namespace tolven
