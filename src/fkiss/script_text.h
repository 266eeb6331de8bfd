// Readers for the pieces of a script line: blanks, numbers and quoted texts.
//
// Every reader takes the current position in a NUL-terminated line and returns the position
// after what it consumed; none of them reads past the terminating NUL.
#pragma once

#include <cstdint>
#include <string>

namespace tolven {

// HT, LF, VT, FF, CR or space.
constexpr bool script_blank(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Skips blanks; with `full_width` also the code page 932 ideographic space 0x81 0x40.
const char* skip_script_blanks(const char* p, bool full_width = false);

// A decimal number: optional blanks, an optional sign, decimal digits. Values wrap modulo
// 2^32 (only the low bits are ever kept). Returns the position after the digits, or `p`
// itself (and *value untouched) when no digit follows.
const char* read_decimal(const char* p, int32_t* value);

// An integer: optional blanks, an optional sign, then hexadecimal after "0x"/"0X", octal after
// a leading 0, decimal otherwise. Wraps like read_decimal. `p` itself when no digit follows.
const char* read_integer(const char* p, int32_t* value);

// The separator and integer of a further argument: optional blanks, an optional ',', then an
// integer. `p` itself when no integer follows.
const char* read_next_integer(const char* p, int32_t* value);

// A quoted text: it must begin with '"' (else the text is empty and nothing is consumed); bytes
// up to the next '"' (consumed) or the line end, with "\n", "\t" and "\x" escapes (a backslash
// before any other byte gives that byte; one at the line end is dropped).
const char* read_quoted(const char* p, std::string* text);

} // namespace tolven
