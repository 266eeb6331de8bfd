// Opening the libzip module: looked for beside the program, in the library folder of the tree
// the program is installed in, in the build folder (tests and benchmarks), then in the
// installed library folder.
#include "model/zip/zip_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace tolven {

namespace {

// The folder of the running program, empty when it cannot be told.
std::string program_folder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Where the module may lie, in the order tried.
std::vector<std::string> module_candidates() {
    std::vector<std::string> out;
    std::string here = program_folder();
    if (!here.empty()) out.push_back(here + "/" + kZipModuleFile);
#if defined(TOLVEN_ZIP_RELATIVE_DIR)
    if (!here.empty())
        out.push_back(here + "/../" + TOLVEN_ZIP_RELATIVE_DIR + "/" + kZipModuleFile);
#endif
#if defined(TOLVEN_ZIP_BUILD_DIR)
    out.push_back(std::string(TOLVEN_ZIP_BUILD_DIR) + "/" + kZipModuleFile);
#endif
#if defined(TOLVEN_ZIP_INSTALL_DIR)
    out.push_back(std::string(TOLVEN_ZIP_INSTALL_DIR) + "/" + kZipModuleFile);
#endif
    return out;
}

struct Loaded {
    const ZipLibrary* table = nullptr;
    std::string failure;
};

Loaded load() {
    Loaded out;
    for (const std::string& path : module_candidates()) {
        if (access(path.c_str(), R_OK) != 0) continue;
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            out.failure = e ? e : path;
            continue;
        }
        auto entry = reinterpret_cast<ZipLibraryEntry>(dlsym(lib, kZipModuleEntry));
        const ZipLibrary* table = entry ? entry() : nullptr;
        if (table && table->version == kZipLibraryVersion) {
            out.table = table;
            out.failure.clear();
            return out;
        }
        out.failure = path + " is not a ZIP module of this version";
        dlclose(lib);
    }
    if (out.failure.empty()) out.failure = std::string(kZipModuleFile) + " not found";
    return out;
}

} // namespace

const ZipLibrary* zip_library(std::string* problem) {
    static const Loaded loaded = load();
    if (!loaded.table && problem) *problem = loaded.failure;
    return loaded.table;
}

} // namespace tolven
