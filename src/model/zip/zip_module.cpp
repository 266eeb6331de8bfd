// The module that carries libzip (built as tolven-zip.so, never linked into a program): hands
// the program the table of libzip's calls.
#include "model/zip/zip_library.h"

namespace {

const tolven::ZipLibrary kTable = [] {
    tolven::ZipLibrary t;
    t.version = tolven::kZipLibraryVersion;
#define TOLVEN_ZIP_FILL(name) t.name = &::name;
    TOLVEN_ZIP_CALLS(TOLVEN_ZIP_FILL)
#undef TOLVEN_ZIP_FILL
    return t;
}();

} // namespace

// The module's one exported symbol. Never fails.
extern "C" __attribute__((visibility("default"))) const tolven::ZipLibrary* tolven_zip_library() {
    return &kTable;
}
