// Configuration text of any shape, naming a valid cel and palette file or none.
#include "fuzz_doll_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (tolven::fuzz::write_defaults(), true);
    (void)ready;
    tolven::fuzz::write_file("f.cnf", data, size);
    tolven::fuzz::load("f.cnf");
    return 0;
}
