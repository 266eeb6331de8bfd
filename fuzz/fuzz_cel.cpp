// Cel files of any shape, in every palette situation the reader meets.
#include "fuzz_doll_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        tolven::fuzz::write_defaults();
        tolven::fuzz::write_file("f.cnf", std::string("%p.kcf\n#1 c.cel\n#2 c.cel *1\n"));
        tolven::fuzz::write_file("g.cnf", std::string("#1 c.cel *7\n"));
        return true;
    }();
    (void)ready;
    tolven::fuzz::write_file("c.cel", data, size);
    tolven::fuzz::load(size % 2 ? "f.cnf" : "g.cnf");
    return 0;
}
