// tolven-cli: the core without a window.
#include <cstdio>
#include <cstring>
#include <new>
#include <tolven_version.h>

#include "cli/commands.h"
#include "cli/language.h"
#include "cli/open_doll.h"
#include "model/messages.h"
#include "platform/exit_signals.h"
#include "platform/temp_sweep.h"
#include "platform/tempdir.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    void (*usage)(FILE* out);
    const char* summary;
};

const Command kCommands[] = {
    {"check", tolven::cli::cmd_check, tolven::cli::check_usage,
     "the load's messages, as the message window shows them"},
    {"dump", tolven::cli::cmd_dump, tolven::cli::dump_usage,
     "the doll after loading, as one JSON object"},
    {"list", tolven::cli::cmd_list, tolven::cli::list_usage, "the members of an archive"},
    {"extract", tolven::cli::cmd_extract, tolven::cli::extract_usage,
     "unpack an archive into a folder"},
    {"render", tolven::cli::cmd_render, tolven::cli::render_usage,
     "the picture the viewer would paint"},
    {"cel", tolven::cli::cmd_cel, tolven::cli::cel_usage, "one cel as a picture"},
    {"play", tolven::cli::cmd_play, tolven::cli::play_usage,
     "run the doll's scripts on a virtual clock"},
    {"edit", tolven::cli::cmd_edit, tolven::cli::edit_usage, "change a doll and save it"},
    {"thumbnail", tolven::cli::cmd_thumbnail, tolven::cli::thumbnail_usage,
     "a preview picture of the doll for file managers"},
};

// The short form: one line a command, and where the options are.
void usage(FILE* out) {
    std::fprintf(out, "usage: tolven-cli COMMAND ARGUMENT... [--lang ja|en]\n"
                      "       tolven-cli --help | --version\n"
                      "Checks, renders and plays KiSS paper dolls without a window.\n\n");
    for (const Command& c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\nRun 'tolven-cli COMMAND --help' for a command's options, or "
                      "'tolven-cli --help' for all of them.\n");
}

// The whole text: every command's options.
void help(FILE* out) {
    usage(out);
    std::fprintf(out,
                 "\nEvery command takes --lang ja|en: the language of the messages (by default\n"
                 "the locale's).\n");
    for (const Command& c : kCommands) {
        std::fputc('\n', out);
        c.usage(out);
    }
}

bool is_help(const char* a) {
    return !std::strcmp(a, "--help") || !std::strcmp(a, "-h");
}

// Runs a command; memory that runs out anywhere in it ends the command with the numbered
// message and status 1 instead of an abort (the temporary folder goes as on every exit).
int run_guarded(const Command& c, int argc, char** argv) {
    try {
        return c.run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n",
                     tolven::cli::format_message(tolven::cli::no_memory_message()).c_str());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Once the run makes its temporary folder, a signal ends the run without leaving it behind,
    // and the folders that earlier runs left are removed (a run that makes none needs neither).
    tolven::private_temp_dir_on_first_use([] {
        tolven::exit_signals_cleanup_and_end();
        tolven::temp_sweep_stale();
    });
    // --lang may stand anywhere; the commands never see it.
    int rest = argc > 1 ? tolven::cli::take_language_option(argc - 1, argv + 1) : 0;
    if (rest < 0) return 2;
    argc = rest + 1;
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    if (is_help(argv[1])) {
        help(stdout);
        return 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("tolven-cli %s\n", TOLVEN_VERSION);
        return 0;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name)) continue;
        for (int i = 2; i < argc; ++i) {
            if (is_help(argv[i])) {
                c.usage(stdout);
                return 0;
            }
        }
        return run_guarded(c, argc - 2, argv + 2);
    }
    std::fprintf(stderr, "tolven-cli: unknown %s '%s'\n", argv[1][0] == '-' ? "option" : "command",
                 argv[1]);
    usage(stderr);
    return 2;
}
