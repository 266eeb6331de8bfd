#include <cstdio>

#include "cli/commands.h"
#include "cli/open_doll.h"
#include "model/doll.h"
#include "model/member_extract.h"

namespace tolven::cli {

void check_usage(FILE* out) {
    std::fputs("usage: tolven-cli check PATH [--cnf NAME] [--debug]\n", out);
}

// check PATH [--cnf NAME] [--debug]: the load's messages, one per line; exit 0 without
// errors, 1 with errors or a damaged archive member, 2 when no configuration could be read.
int cmd_check(int argc, char** argv) {
    OpenRequest req;
    std::vector<std::string> rest;
    if (!parse_open_args(argc, argv, req, rest) || !rest.empty()) {
        check_usage(stderr);
        return 2;
    }
    Doll doll;
    OpenResult r = open_doll(req, doll);
    bool damaged = false;
    for (const LoadMessage& m : r.messages) {
        std::printf("%s\n", format_message(m).c_str());
        damaged = damaged || is_damage_warning(m.code);
    }
    return r.status == 0 && damaged ? 1 : r.status;
}

} // namespace tolven::cli
