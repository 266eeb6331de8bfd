#include <cstdio>

#include "cli/commands.h"

namespace tolven::cli {

int cmd_check(int, char**) { return 2; }

} // namespace tolven::cli
