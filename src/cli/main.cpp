// tolven-cli: the core without a window.
#include <cstdio>
#include <cstring>
#include <new>

#include "cli/commands.h"
#include "cli/language.h"
#include "cli/open_doll.h"
#include "model/messages.h"
#include "platform/exit_signals.h"
#include "platform/temp_sweep.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
};

const Command kCommands[] = {
    {"check", tolven::cli::cmd_check, "check PATH [--cnf NAME] [--debug]"},
    {"dump", tolven::cli::cmd_dump, "dump --json PATH [--cnf NAME] [--debug]"},
    {"list", tolven::cli::cmd_list, "list ARCHIVE [--check]"},
    {"extract", tolven::cli::cmd_extract, "extract ARCHIVE DIR [--force]"},
    {"render", tolven::cli::cmd_render, "render PATH [options] -o OUT.png"},
    {"cel", tolven::cli::cmd_cel, "cel PATH NAME -o OUT.png"},
    {"play", tolven::cli::cmd_play, "play PATH [options]"},
    {"edit", tolven::cli::cmd_edit, "edit PATH OUTDIR [--set N] [--in-place] [COMMAND ...]"},
    {"thumbnail", tolven::cli::cmd_thumbnail, "thumbnail IN OUT.png [--cnf NAME] [--size N]"},
};

void usage(FILE* out) {
    std::fprintf(out, "usage: tolven-cli COMMAND ... [--lang ja|en]\n");
    for (const Command& c : kCommands) std::fprintf(out, "  tolven-cli %s\n", c.usage);
}

// Runs a command; memory that runs out anywhere in it ends the command with the numbered
// message and status 1 instead of an abort (the temporary folder goes as on every exit).
int run_guarded(const Command& c, int argc, char** argv) {
    try {
        return c.run(argc, argv);
    } catch (const std::bad_alloc&) {
        tolven::LoadMessage m;
        m.code = tolven::kErrNoMemory;
        m.error = true;
        m.text = tolven::message_text(m.code, tolven::cli::english_messages());
        std::fprintf(stderr, "%s\n", tolven::cli::format_message(m).c_str());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    // A signal ends the run without leaving its temporary folder; earlier runs' are removed.
    tolven::exit_signals_cleanup_and_end();
    tolven::temp_sweep_stale();
    // --lang may stand anywhere; the commands never see it.
    int rest = argc > 1 ? tolven::cli::take_language_option(argc - 1, argv + 1) : 0;
    if (rest < 0) return 2;
    argc = rest + 1;
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const Command& c : kCommands)
        if (!std::strcmp(argv[1], c.name)) return run_guarded(c, argc - 2, argv + 2);
    std::fprintf(stderr, "tolven-cli: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return 2;
}
