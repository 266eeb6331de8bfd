// Opening a doll from a command-line path as the viewer does, without a window.
#pragma once

#include <string>
#include <vector>

namespace tolven {
struct Doll;
}

namespace tolven::cli {

struct OpenRequest {
    std::string path;   // a .cnf file, a folder, or an .lzh archive
    std::string cnf;    // --cnf NAME: which configuration when several match
    bool debug = false; // traces on standard output
};

// One reported message, as the message window would show it (texts in UTF-8).
struct LoadMessage {
    int code = 0;
    bool error = false;
    std::string file; // empty when the message has no line
    int line = 0;
    std::string text;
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

} // namespace tolven::cli
