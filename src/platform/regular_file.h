// Opening a file a doll names without being stopped by what lies at that path.
#pragma once

#include <cstdio>
#include <string>

namespace tolven {

// Opens `path` for reading as raw bytes when it is a regular file. The file is opened
// without blocking (a FIFO or a device with no writer would wait forever) and checked with
// fstat before anything is read; then it reads as any file. None for anything else.
FILE* open_regular_file(const char* path);

// The canonical form of an existing path (every link resolved), empty when it has none.
std::string canonical_path(const std::string& path);

// True when canonical `path` is canonical `folder` or lies below it.
bool path_inside(const std::string& path, const std::string& folder);

// True when the file open as `f` lies inside `folder` (the folder's path resolved, links
// followed): judged by the file actually opened, so a link swapped after the open cannot
// pass. False when either cannot be resolved.
bool open_file_inside(FILE* f, const std::string& folder);

// The same for a folder already resolved with canonical_path (`real_folder`), for callers
// that open many files below one folder. False when `real_folder` is empty.
bool open_file_under(FILE* f, const std::string& real_folder);

} // namespace tolven
