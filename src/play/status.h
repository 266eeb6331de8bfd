// The object line of the status bar.
#pragma once

#include <string>

#include "model/doll.h"

namespace tolven {

struct Stage;

// "#%d:(%d,%d) %d / %d": the object's number, its x and y in the current set, its current
// and configured fix. Hands the text to the host's status bar and returns it. Cannot fail.
std::string status_show_object(Stage& st, const DollObject& obj);

} // namespace tolven
