// The object line of the status bar.
#pragma once

#include <string>

#include "model/doll.h"

namespace tolven {

// Where the text goes (the shell installs it); none: the text is only returned.
extern void (*status_sink)(const std::string& text);

// "#%d:(%d,%d) %d / %d": the object's number, its x and y in the current set, its current
// and configured fix. Hands the text to status_sink and returns it. Cannot fail.
std::string status_show_object(const DollObject& obj);

} // namespace tolven
