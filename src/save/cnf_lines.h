// A configuration text as the reader takes it, for the writer: its physical lines with their
// line ends, and the items of its set lines with the object each belongs to and the bytes it
// occupies, so that a save can change one item and keep every other byte.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace tolven {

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

// Splits a text (optionally ending in the doll's 0x1A) into its lines. Cannot fail.
ReadText split_text(std::string_view all);

// The line end most lines of the text use: the first line's, CR LF when none has one.
std::string_view text_eol(const ReadText& t);

// One position of a set line: "x,y" or "*".
struct SetItem {
    size_t line = 0;           // index of the physical line
    size_t begin = 0, end = 0; // the item's bytes in that line's body
    int32_t object = 0;
    bool star = false;
    int16_t x = 0, y = 0; // as the reader stores them, before placement
};

// The first ten `$` lines with their continuation lines.
struct SetGroup {
    std::vector<size_t> lines;  // the `$` line first, then its continuation lines
    std::vector<SetItem> items; // in object order
    size_t append_line = 0;     // where an item after the last one goes: this line,
    size_t append_at = 0;       // at this byte (after the last item, or the group number)
    int32_t next_object = 0;    // the object such an item would belong to
};

struct CnfLayout {
    std::vector<SetGroup> sets; // set k is the k-th group
    // The last playfield line and the size the text gives (448 x 320 without one).
    long size_line = -1;
    int32_t map_w = 448, map_h = 320;
    // The line of each object's first cel line: a set item before it gives that object
    // nothing (the reader has no such object yet).
    std::map<int32_t, size_t> first_cel_line;
};

// The set lines and the playfield line among the first `walked` lines, read with the reader's
// rules (the first 256 bytes of a line, items up to the first that does not parse).
CnfLayout cnf_layout(const ReadText& t, size_t walked);

// Where the text after the size line's closing parenthesis begins, or npos when the line does
// not hold two numbers and the parenthesis.
size_t size_line_rest(std::string_view body);

} // namespace tolven
