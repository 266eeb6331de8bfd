#include <cstdio>

#include "cli/commands.h"
#include "cli/language.h"
#include "cli/open_doll.h"
#include "cli/shown_name.h"
#include "model/doll.h"
#include "model/doll_info.h"
#include "model/member_extract.h"

namespace tolven::cli {

void check_usage(FILE* out) {
    std::fputs("usage: tolven-cli check PATH [--cnf NAME] [--debug]\n", out);
}

namespace {

// For a doll whose scripts need a level beyond the first ones (3 or 4), or hold commands not
// understood: the level, then each such command with its line. A doll of the first levels
// that is understood in full keeps its check quiet.
void print_levels(const Doll& doll) {
    const ScriptTables& t = doll.script_tables;
    if (t.level < 30 && t.unknown.empty()) return;
    const bool en = english_messages();
    std::printf(en ? "FKiSS level: %s\n" : "FKiSSレベル: %s\n", fkiss_level_text(t.level).c_str());
    for (const auto& [line, word] : t.unknown)
        std::printf(en ? "Not understood (line %d): %s\n" : "解釈できない命令 (%d行目): %s\n", line,
                    shown_name(word).c_str());
}

} // namespace

// check PATH [--cnf NAME] [--debug]: the load's messages, one per line, then for a doll with
// later-level scripts or commands not understood the level and those commands; exit 0 without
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
    if (r.status != 2) print_levels(doll);
    return r.status == 0 && damaged ? 1 : r.status;
}

} // namespace tolven::cli
