// LZH archives made by another implementation (jLHA), one member each, for the decoders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolven::test {

using Bytes = std::vector<uint8_t>;

struct ForeignSample {
    std::string method; // the member's method
    Bytes archive;      // the whole archive; its member is lzh_sample_data(6000, 42)
};

// Every sample, one per method jLHA writes and we decode alike (not -lh2-, see
// lzh_dynamic_huffman.h; the stored methods are left out).
const std::vector<ForeignSample>& jlha_samples();

} // namespace tolven::test
