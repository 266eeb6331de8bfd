#include <cstdio>

#include "cli/commands.h"

namespace tolven::cli {

// FIXME: not written yet.
int cmd_cel(int, char**) {
    std::fprintf(stderr, "tolven-cli: 'cel' is not available yet\n");
    return 2;
}

} // namespace tolven::cli
