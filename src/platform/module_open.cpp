#include "platform/module_open.h"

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

// Where the module may lie, in the order tried (see module_symbol).
std::vector<std::string> module_candidates(const std::string& file) {
    std::vector<std::string> out;
    std::string here = program_folder();
    if (!here.empty()) out.push_back(here + "/" + file);
#if defined(TOLVEN_MODULE_RELATIVE_DIR)
    if (!here.empty()) out.push_back(here + "/../" + TOLVEN_MODULE_RELATIVE_DIR + "/" + file);
#endif
#if defined(TOLVEN_MODULE_BUILD_DIR)
    out.push_back(std::string(TOLVEN_MODULE_BUILD_DIR) + "/" + file);
#endif
#if defined(TOLVEN_MODULE_INSTALL_DIR)
    out.push_back(std::string(TOLVEN_MODULE_INSTALL_DIR) + "/" + file);
#endif
    return out;
}

} // namespace

ModuleSymbol module_symbol(const std::string& file, const char* symbol,
                           const std::function<bool(void*)>& accept, const std::string& refusal) {
    ModuleSymbol out;
    for (const std::string& path : module_candidates(file)) {
        if (access(path.c_str(), R_OK) != 0) continue;
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            out.failure = e ? e : path;
            continue;
        }
        void* address = dlsym(lib, symbol);
        if (address && accept(address)) {
            out.address = address;
            out.failure.clear();
            return out;
        }
        out.failure = path + refusal;
        dlclose(lib);
    }
    if (out.failure.empty()) out.failure = file + " not found";
    return out;
}

} // namespace tolven
