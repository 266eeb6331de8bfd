// Opening an archive for the archive tools (list, extract): one doll for the messages, in
// the chosen language, to stderr.
#pragma once

#include "model/doll.h"
#include "model/storage.h"

namespace tolven::cli {

// An archive opened on its own, with the doll its warnings go through.
struct ToolArchive {
    Doll doll;
    Archive archive;
    ToolArchive() = default;
    ToolArchive(const ToolArchive&) = delete;
    ToolArchive& operator=(const ToolArchive&) = delete;
    ~ToolArchive();
};

// Opens the LZH or ZIP archive at `path` into `t`, its directory's warnings on stderr. False
// after "cannot read archive" on stderr when it cannot be read.
bool open_tool_archive(ToolArchive& t, const char* path);

} // namespace tolven::cli
