// Sound and music files a doll names, found when they are first played.
#pragma once

#include <string>

namespace tolven {

struct Doll;

// A path the host can play for a sound or music name of the doll: the file in the doll's
// folder, or the archive member extracted into the private folder (within the doll's
// extraction allowance) the first time it is asked for; later calls give the same path. The
// name itself when it is found nowhere (nobody is asked for a location at play time), empty
// for an empty name. Never fails.
std::string doll_media_path(Doll& d, const std::string& name);

} // namespace tolven
