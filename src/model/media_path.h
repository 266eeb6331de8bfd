// Sound and music files a doll names, found when they are first played.
#pragma once

#include <string>

namespace tolven {

struct Doll;

// The path of the doll file `name` that a player can open: a folder file of one of the
// doll's folders, or an archive member copied into `extract_dir` (within the doll's
// extraction allowance) the first time it is asked for; later calls give the same path.
// Empty when the file is not found (nobody is asked for a location at play time), or when
// the name or the file it names lies outside the doll: an absolute name, a ".." component,
// a symbolic link out of the folder. Cannot fail.
std::string doll_media_path(Doll& d, const std::string& name);

} // namespace tolven
