// Cel comments as the right-click popup shows them.
#pragma once

#include <string>
#include <string_view>

namespace tolven {

// Longest formatted comment, in bytes.
inline constexpr size_t kCommentTextMax = 255;

// Formats one cel's raw comment (code page 932 bytes): a leading '"', '/' or '!' encloses
// the text up to the next one and turns wrapping off; "\n" breaks the line, "\t" pads with
// spaces to the next multiple of 8 columns, '\"' and '\\' give the second character; with
// `wrap` (and no backslash in the comment) a line break follows the character that reaches
// column 64 when at least three more characters follow. Double-byte characters stay whole
// and count two columns. Line breaks are '\n'; the result is cut at 255 bytes. Cannot fail.
std::string format_comment(std::string_view comment, bool wrap);

} // namespace tolven
