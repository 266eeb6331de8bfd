// What a save changes in a configuration's set lines and playfield line: only the items whose
// object now stands elsewhere than the text (read again) would put it, each rewritten in
// place; items appended for objects past a line's last item; whole lines only for sets the
// text lacks but the doll now needs, or for a set whose edited line would grow past what the
// reader takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "save/cnf_lines.h"

namespace tolven {

struct Doll;
struct DollObject;

// Bytes [begin, end) of a line's body replaced by `text`.
struct TextEdit {
    size_t line = 0;
    size_t begin = 0, end = 0;
    std::string text;
};

struct SetEdits {
    std::vector<TextEdit> edits;    // inside lines, at most one per byte range
    std::vector<bool> regenerate;   // per set group of the layout: written whole (`whole`)
    std::vector<std::string> whole; // the lines of a regenerated group, with line ends
    std::string added;              // lines of sets the text lacks, after the last group
    std::string size_line;          // a playfield line for a text without one, with line end
    bool any() const;
};

// The edits that make the text read back as the doll stands (see above). Cannot fail.
SetEdits set_edits(const Doll& d, const ReadText& t, const CnfLayout& l, std::string_view eol);

// The position line of set s ending in `eol`, continued on lines beginning with a space once
// it is `wrap_min` characters long (and always before it would pass the reader's 255); an
// object for which `skip` holds gives "*" (none at all after the last written).
void set_line_compose(const Doll& d, int s, std::string_view eol,
                      const std::function<bool(const DollObject&)>& skip, std::string& out);

} // namespace tolven
