#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/commands.h"
#include "cli/language.h"
#include "model/archive.h"
#include "model/doll.h"
#include "model/text.h"
#include "platform/tempdir.h"

namespace tolven::cli {

namespace {

void to_stderr(void*, const char* text) {
    std::fputs(text, stderr);
}

// Writes the current member to `path`, never through a link planted there. False on failure.
bool write_member(Archive& a, const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    char buf[65536];
    bool ok = true;
    size_t n;
    while (ok && (n = member_read(a, buf, sizeof buf)) > 0) {
        size_t done = 0;
        while (done < n) {
            ssize_t w = ::write(fd, buf + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += static_cast<size_t>(w);
        }
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

} // namespace

// extract ARCHIVE [DIR]: writes every member, decoded through the member stream, into DIR
// (default: the current folder) under the last component of its name. Names that are empty,
// "." or "..", hold a NUL byte, or repeat an earlier member's file are refused. Exit 0, 1 when
// some member was refused or could not be written, 2 when the archive cannot be read.
int cmd_extract(int argc, char** argv) {
    if (argc < 1 || argc > 2) {
        std::fprintf(stderr, "usage: tolven-cli extract ARCHIVE [DIR]\n");
        return 2;
    }
    std::string out_dir = argc == 2 ? argv[1] : ".";
    if (out_dir.empty()) out_dir = ".";
    struct stat st;
    if (stat(out_dir.c_str(), &st) != 0 && ::mkdir(out_dir.c_str(), 0755) != 0) {
        std::fprintf(stderr, "tolven-cli: cannot make folder %s\n", out_dir.c_str());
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
    int status = 0;
    std::set<std::string> written;
    for (int n = 1; const ArchiveEntry* e = archive_entry(a, n); ++n) {
        if (std::strcmp(e->method, "-lhd-") == 0) continue; // a directory entry
        std::string shown = cp932_to_utf8(e->full_name);
        std::string safe = safe_member_name(e->full_name);
        if (safe.empty()) {
            std::fprintf(stderr, "tolven-cli: refusing member %d with the unsafe name \"%s\"\n", n,
                         shown.c_str());
            status = 1;
            continue;
        }
        if (!written.insert(safe).second) {
            std::fprintf(stderr, "tolven-cli: member %d: %s was already written; skipped\n", n,
                         shown.c_str());
            status = 1;
            continue;
        }
        std::string path = out_dir + "/" + safe;
        if (archive_select(a, n) != 0 || !write_member(a, path)) {
            std::fprintf(stderr, "tolven-cli: cannot write %s\n", path.c_str());
            status = 1;
            continue;
        }
        std::printf("%s\n", cp932_to_utf8(path).c_str());
    }
    archive_close(a);
    return status;
}

} // namespace tolven::cli
