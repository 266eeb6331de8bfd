#include <cstdio>

#include "cli/commands.h"

namespace tolven::cli {

int cmd_dump(int, char**) { return 2; }

} // namespace tolven::cli
