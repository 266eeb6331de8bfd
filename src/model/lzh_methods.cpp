#include "model/lzh_methods.h"

#include <cstring>

namespace tolven::lzh {

namespace {

// Searched in this order. "-lh7-" (64 KiB dictionary, 17 position symbols) is written by
// current LHA tools; reading it as stored would hand the compressed bytes to the readers.
const MethodInfo kMethods[] = {
    {"-lh0-", Decoding::stored, 13, 0, 0}, //
    {"-lh1-", Decoding::lh1, 12, 0, 0},    //
    {"-lh2-", Decoding::lh2, 13, 0, 0},    //
    {"-lh3-", Decoding::lh3, 13, 0, 0},    //
    {"-lh4-", Decoding::block, 12, 14, 4}, //
    {"-lh5-", Decoding::block, 13, 14, 4}, //
    {"-lh6-", Decoding::block, 15, 16, 5}, //
    {"-lzs-", Decoding::lzs, 11, 0, 0},    //
    {"-lz5-", Decoding::lz5, 12, 0, 0},    //
    {"-lz4-", Decoding::stored, 13, 0, 0}, //
    {"-lh7-", Decoding::block, 16, 17, 5}, //
};

const MethodInfo kUnknown = {"", Decoding::stored, 13, 0, 0};

} // namespace

int method_index(const char* method) {
    for (int i = 0; i < method_count(); ++i)
        if (std::strncmp(method, kMethods[i].id, 5) == 0) return i;
    return -1;
}

const MethodInfo& method_info(int index) {
    if (index < 0 || index >= method_count()) return kUnknown;
    return kMethods[index];
}

int method_count() {
    return static_cast<int>(sizeof kMethods / sizeof kMethods[0]);
}

} // namespace tolven::lzh
