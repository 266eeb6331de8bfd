// The private temporary folder of this run.
#pragma once

#include <string>

namespace tolven {

// Makes (on first call) a private folder for this run with mkdtemp, mode 0700, in $TMPDIR
// (else /tmp), records the owning process in it (see temp_sweep.h) and returns its path
// ending in "/"; it is removed with everything in it at exit. Empty on failure.
const std::string& private_temp_dir();

// Has `first_use` run once, just before the private folder is first made: a program installs
// its signal handling and sweeps the folders of earlier runs there, so that a run that never
// makes a folder pays for neither. Set before the first private_temp_dir call.
void private_temp_dir_on_first_use(void (*first_use)());

// A new private folder inside the run's folder (one stage's extracted files, apart from
// other stages'), ending in "/"; empty on failure. Removed with the run's folder.
std::string private_temp_subdir();

// Removes the private folder now (also done at exit). Cannot fail.
void private_temp_dir_remove();

// A safe file name for something a doll names: its last path component ("/" and "\" both
// separate, a "\" byte inside a Shift-JIS character does not); empty when that is empty,
// ".", "..", or holds a control byte (NUL included).
std::string safe_member_name(const std::string& name);

} // namespace tolven
