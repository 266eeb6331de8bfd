// The configuration writer: the doll on show as configuration text, rewritten from the text it
// was read from, or generated whole for a doll built from a picture.
//
// Rewriting changes only what changed. Every byte of a line it has no reason to touch
// (comments, scripts, the border line, blank lines, unchanged cel lines, unchanged set items)
// is copied with the line end it was read with, and so is everything after the point where
// the reader stopped (an error ends reading early, and bytes after an end-of-file mark 0x1A).
// A set line changes only in the items of objects that now stand elsewhere than the text read
// back would put them (set_edit.h); the playfield line only when the playfield changed; changed
// and new cels get lines of their own, new palette files theirs after the last palette line.
// An unchanged doll is written back byte for byte. Generated text uses CR LF.
//
// The writer only builds text: the records of the doll change when the caller has put the
// text on disk (cnf_write_commit), so a failed save leaves the doll as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolven {

struct Cel;
struct Doll;

// A configuration text and what the doll becomes once it is written.
struct CnfText {
    std::string text;
    std::vector<std::pair<Cel*, int32_t>> ordinals; // each cel's `#` line number in `text`
    std::vector<int32_t> missing_cels;              // line numbers of the kept lines without cel
    int32_t cel_lines = 0;                          // `#` lines in the part the reader takes in
    int32_t palette_lines = 0;                      // `%` lines likewise
    int32_t lines_walked = 0;                       // lines before the copied unread part
    std::vector<Cel*> cel_files;   // cels whose image must be written as a file (none yet)
    std::vector<Cel*> cel_headers; // cels whose file must get its new offset
    std::vector<int32_t> palettes; // palette file numbers whose files must be written
};

// The doll's configuration rewritten from `cnf_text`. Cannot fail.
CnfText cnf_rewrite(const Doll& d);

// A whole configuration for a doll without text of its own (CR LF line ends). Cannot fail.
CnfText cnf_generate(const Doll& d);

// Makes the doll match the text just written: ordinals, the kept missing lines, the counts,
// `cnf_text` (the bytes read back, followed by 0x1A), the cels' line flags, the palette files
// now on disk; a generated doll is a rewritten one from now on. Cannot fail.
void cnf_write_commit(Doll& d, const CnfText& t, std::string_view read_back);

// One cel line ending in `eol`: object number (with its fix on the object's first cel), name,
// palette, sets, and after ";" the transparency and the comment.
void cel_line_write(const Cel& cel, std::string_view eol, std::string& out);

// The position line of set s ending in `eol` as a generated configuration has it (an object at
// 0, 0 gives "*"), continued on lines beginning with a space once it is `wrap_min` characters
// long (and always before it would pass the reader's 255).
void set_line_write(const Doll& d, int s, std::string_view eol, std::string& out);

// The lines of the palette files added since the text was read; their numbers go to
// `palettes`.
void palette_lines_write(const Doll& d, std::string_view eol, std::string& out,
                         std::vector<int32_t>& palettes);

} // namespace tolven
