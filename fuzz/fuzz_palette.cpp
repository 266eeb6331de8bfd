// Palette files of any shape, followed by cels that use them.
#include "fuzz_doll_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        tolven::fuzz::write_defaults();
        tolven::fuzz::write_file("f.cnf",
                                 std::string("%q.kcf\n%q.kcf\n%p.kcf\n#1 a.cel *1\n#2 a.cel *2\n"));
        return true;
    }();
    (void)ready;
    tolven::fuzz::write_file("q.kcf", data, size);
    tolven::fuzz::load("f.cnf");
    return 0;
}
