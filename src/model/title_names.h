// Naming files after a doll's title (the doll's own bytes, code page 932).
#pragma once

#include <string>
#include <string_view>

namespace tolven {

// The part of a title used to name files: when the title begins with "【", holds "名" after
// that and then a "】" followed by at least one character, the text after that "】" (a
// bracketed label such as "【作品名】"); otherwise the whole title. Characters are read as code
// page 932, so a trail byte is never taken for one of these. Cannot fail.
std::string title_for_names(std::string_view title);

// `name` made fit for a file name: every " * / : < > ? \ | and NUL becomes "_", every other
// single-byte control or blank character a space; the trail byte of a double-byte character
// is left alone. Cannot fail.
std::string file_name_safe(std::string_view name);

} // namespace tolven
