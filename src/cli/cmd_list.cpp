#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/language.h"
#include "model/archive.h"
#include "model/doll.h"
#include "model/text.h"

namespace tolven::cli {

namespace {

void to_stderr(void*, const char* text) {
    std::fputs(text, stderr);
}

} // namespace

// list ARCHIVE: one line per member: number, method, packed and unpacked size, directory
// ("-" for the root) and name, names shown in UTF-8. Exit 0, or 2 when the archive cannot be
// read; a damaged directory's warnings go to stderr.
int cmd_list(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: tolven-cli list ARCHIVE\n");
        return 2;
    }
    Doll d;
    d.english = english_messages();
    d.warning_sink = {to_stderr, nullptr};
    d.error_sink = {to_stderr, nullptr};
    Archive a;
    a.path = argv[0];
    if (archive_open(d, a) != 0) {
        std::fprintf(stderr, "tolven-cli: cannot read archive %s\n", argv[0]);
        return 2;
    }
    std::printf("%5s  %-5s  %10s  %10s  %-12s  %s\n", "#", "meth", "packed", "size", "directory",
                "name");
    for (int n = 1; const ArchiveEntry* e = archive_entry(a, n); ++n) {
        std::string dir = e->dir ? cp932_to_utf8(*e->dir) : "-";
        std::printf("%5d  %-5s  %10d  %10d  %-12s  %s\n", n, e->method, e->packed_size,
                    e->unpacked_size, dir.c_str(), cp932_to_utf8(e->full_name).c_str());
    }
    archive_close(a);
    return 0;
}

} // namespace tolven::cli
