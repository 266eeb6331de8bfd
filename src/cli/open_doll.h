// Opening a doll from a command-line path as the viewer does, without a window.
#pragma once

#include <string>
#include <vector>

#include "model/messages.h"

namespace tolven {
struct Doll;
}

namespace tolven::cli {

struct OpenRequest {
    std::string path;   // a .cnf file, a folder, or an .lzh archive
    std::string cnf;    // --cnf NAME: which configuration when several match
    bool debug = false; // traces on standard output
    // Where files taken out of archives go: the run's private folder when empty.
    std::string extract_dir;
    // When set, a configuration of this text stands for one (path is then a file whose folder
    // holds the files it names).
    std::string cnf_text;
};

struct OpenResult {
    int status = 2;       // 0 read without error, 1 read with errors, 2 nothing read
    std::string cnf_name; // the configuration that was read (raw bytes)
    std::vector<LoadMessage> messages;
};

// Parses the common options (--cnf NAME, --debug) out of argv into `req`; the first other
// argument is the path. Unknown options starting with "--" are left in `rest`.
bool parse_open_args(int argc, char** argv, OpenRequest& req, std::vector<std::string>& rest);

// Frees any doll in `d`, pushes the locations for the path, chooses the configuration and
// reads it into `d` with the messages collected. Says on stderr which configuration was
// chosen when several matched. Never throws.
OpenResult open_doll(const OpenRequest& req, Doll& d);

// The message as the message window shows it: class word, " file(line)", ": ", text.
std::string format_message(const LoadMessage& m);

// The numbered error for memory that ran out (or a budget that is spent) outside a load.
LoadMessage no_memory_message();

} // namespace tolven::cli
