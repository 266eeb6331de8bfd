#include "model/lzh/methods.h"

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

int64_t max_unpacked(const MethodInfo& method, int64_t packed) {
    if (packed <= 0) return 0;
    const int64_t bits = packed * 8;
    switch (method.decoding) {
    case Decoding::stored:
        return packed;
    case Decoding::lh1:
        // A literal costs at least 1 bit; a match of at most 60 bytes at least 1 + 3 + 6.
        return bits * 6 + 64;
    case Decoding::lh2:
        // A match below symbol 285 of at most 284 bytes costs at least 1 + 6 bits.
        return bits * 41 + 512;
    case Decoding::lh3:
        // A block's head takes at least 41 bits; its up to 65536 symbols each give at most
        // 287 bytes.
        return (bits / 41 + 1) * 65536 * 288;
    case Decoding::block: {
        // A block's head takes at least 16 + 10 + 18 + 2 x the position count field bits;
        // its up to 65536 symbols each give at most 256 bytes.
        int64_t head = 16 + 10 + 18 + 2 * method.position_bits;
        return (bits / head + 1) * 65536 * 256;
    }
    case Decoding::lzs:
    case Decoding::lz5:
        // At most 18 bytes for every two bytes of match, and a flag for eight items.
        return packed * 9 + 64;
    }
    return packed;
}

int method_count() {
    return static_cast<int>(sizeof kMethods / sizeof kMethods[0]);
}

} // namespace tolven::lzh
