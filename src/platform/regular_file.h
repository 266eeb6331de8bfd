// Opening a file a doll names without being stopped by what lies at that path.
#pragma once

#include <cstdio>

namespace tolven {

// Opens `path` for reading as raw bytes when it is a regular file. The file is opened
// without blocking (a FIFO or a device with no writer would wait forever) and checked with
// fstat before anything is read; then it reads as any file. None for anything else.
FILE* open_regular_file(const char* path);

} // namespace tolven
