// Configuration text of any shape, naming a valid cel and palette file or none. The text is
// read from memory; the files it names are found in the harness's folder.
#include <string_view>

#include "fuzz_doll_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (tolven::fuzz::write_defaults(), true);
    (void)ready;
    tolven::Doll doll;
    tolven::storage_push_front(doll, tolven::fuzz::folder().c_str(), tolven::kStorageFolder, 0);
    tolven::cnf_read(
        doll, "f.cnf", true,
        tolven::CnfSource::memory(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
