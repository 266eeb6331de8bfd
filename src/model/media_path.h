// Where a sound or music file of the scripts lies, for a player outside the doll's storage.
#pragma once

#include <string>

namespace tolven {

struct Doll;

// The path of the doll file `name` that a player can open: a folder file of one of the
// doll's folders, or an archive member copied into `extract_dir` (doll_real_path). Empty when
// the file is not found, or when the name or the file it names lies outside the doll: an
// absolute name, a ".." component, a symbolic link out of the folder. Cannot fail.
std::string doll_media_path(Doll& d, const std::string& name);

} // namespace tolven
