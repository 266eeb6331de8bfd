// The encodings of the text files that come with dolls (Japanese ones, and Western and
// UTF-16 ones): finding which one a file's bytes are in and turning them into UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tolven {

enum class TextEncoding { cp932, euc_jp, utf8, iso2022jp, windows1252, latin1, utf16le, utf16be };

// Every encoding, in the order the Encoding menu offers them.
std::span<const TextEncoding> text_encodings();

// The encoding the bytes are most likely in: UTF-8 or UTF-16 for their byte order marks, UTF-8
// for valid UTF-8 with characters beyond ASCII, ISO-2022-JP for its escape sequences in 7-bit
// text, EUC-JP when the bytes are valid EUC-JP and do not read as plausible code page 932;
// Western text (Windows-1252 when it uses 0x80-0x9F, else ISO-8859-1) when the bytes are
// valid in neither Japanese encoding, or when nearly every byte beyond ASCII stands alone
// between ASCII letters as accented letters do; code page 932 otherwise (also for plain
// ASCII). Looks at most at the first 64 KiB. Cannot fail.
TextEncoding detect_text_encoding(std::string_view bytes);

// The bytes as UTF-8 in the given encoding; a UTF-8 or UTF-16 byte order mark is dropped, and
// what does not decode becomes U+FFFD. Line ends are left as they are. Cannot fail.
std::string text_to_utf8(std::string_view bytes, TextEncoding enc);

// The encoding's name as the document window shows it.
const char* text_encoding_name(TextEncoding enc);

// The line ends the text uses: "CR LF", "LF" or "CR" (the first kind found, in 16-bit units
// after a UTF-16 byte order mark), or "" when the text has none.
const char* line_end_name(std::string_view bytes);

// True when the first bytes look like text: no NUL and no control bytes other than tab, line
// feed, form feed, carriage return, escape and the old end-of-file mark (0x1A); after a
// UTF-16 byte order mark the same of its 16-bit units.
bool looks_like_text(std::string_view bytes);

} // namespace tolven
