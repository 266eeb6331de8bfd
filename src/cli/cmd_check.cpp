#include <cstdio>

#include "cli/commands.h"
#include "cli/open_doll.h"
#include "model/doll.h"

namespace tolven::cli {

void check_usage(FILE* out) {
    std::fputs("usage: tolven-cli check PATH [--cnf NAME] [--debug]\n", out);
}

// check PATH [--cnf NAME] [--debug]: the load's messages, one per line; exit 0 without
// errors, 1 with errors, 2 when no configuration could be read.
int cmd_check(int argc, char** argv) {
    OpenRequest req;
    std::vector<std::string> rest;
    if (!parse_open_args(argc, argv, req, rest) || !rest.empty()) {
        check_usage(stderr);
        return 2;
    }
    Doll doll;
    OpenResult r = open_doll(req, doll);
    for (const LoadMessage& m : r.messages) std::printf("%s\n", format_message(m).c_str());
    return r.status;
}

} // namespace tolven::cli
