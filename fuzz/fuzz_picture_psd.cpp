// Photoshop documents of any shape, decoded and cut into a doll.
#include "fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolven::fuzz::load_picture(tolven::kLoadPhotoshop, "f.psd", data, size);
    return 0;
}
