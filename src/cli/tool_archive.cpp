#include "cli/tool_archive.h"

#include <cstdio>

#include "cli/language.h"
#include "cli/shown_name.h"
#include "model/archive.h"

namespace tolven::cli {

namespace {

void to_stderr(const char* text) {
    std::fputs(text, stderr);
}

} // namespace

ToolArchive::~ToolArchive() {
    archive_close(archive);
}

bool open_tool_archive(ToolArchive& t, const char* path) {
    t.doll.english = english_messages();
    t.doll.warning_sink = to_stderr;
    t.doll.error_sink = to_stderr;
    t.archive.path = path;
    if (archive_open(t.doll, t.archive) == 0) return true;
    std::fprintf(stderr, "tolven-cli: cannot read archive %s\n", shown_name(path).c_str());
    return false;
}

} // namespace tolven::cli
