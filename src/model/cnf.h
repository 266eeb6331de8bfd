// The configuration reader: a .cnf file into the doll.
#pragma once

#include <cstddef>

namespace tolven {

struct Doll;

// Reads the configuration `path` (looked up through the doll's locations) into the doll:
// fresh resets it first, otherwise the cels are added to the doll on show. 0 when the
// configuration cannot be found or read, else 1 (also when errors ended the walk early).
int cnf_read(Doll& d, const char* path, bool fresh);

// Reads the whole open doll file into a new `cnf_text` followed by 0x1A. False with pending
// code 2 (size unknown or 0), 4 (no memory) or 5 (short read).
bool cnf_load_text(Doll& d);

// Size of the line buffer cnf_getline fills: 256 characters and the terminating NUL.
inline constexpr size_t kLineBuffer = 257;

// Copies the next line of `cnf_text` into `buf` (at most 256 characters with its line feed,
// CR LF and a lone CR becoming LF); returns the number copied, 0 when the text is exhausted.
size_t cnf_getline(Doll& d, char* buf);

} // namespace tolven
