#include <cstdio>

#include "cli/commands.h"

namespace tolven::cli {

// FIXME: not written yet.
int cmd_play(int, char**) {
    std::fprintf(stderr, "tolven-cli: 'play' is not available yet\n");
    return 2;
}

} // namespace tolven::cli
