// The program's own modules: shared libraries it opens with dlopen when first needed (the
// sound player, the ZIP library), so that commands which never use them do not load them.
#pragma once

#include <functional>
#include <string>

namespace tolven {

// The symbol a module gave, or why none did.
struct ModuleSymbol {
    void* address = nullptr; // stays valid to the end of the process
    std::string failure;     // when address is null: the loader's or our reason
};

// Looks for the module `file` beside the program (a build folder), in the library folder of
// the tree the program is installed in (wherever that tree was moved), in the build folder
// it was built in (the tests and benchmarks), then in the installed library folder; loads
// each in turn until one has `symbol` and `accept` takes it. A module that loads but is
// refused is closed again and its path with `refusal` is the failure. Never throws.
ModuleSymbol module_symbol(const std::string& file, const char* symbol,
                           const std::function<bool(void*)>& accept, const std::string& refusal);

} // namespace tolven
