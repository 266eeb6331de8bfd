// Test-only LZH compressors for every method the member stream reads, so that fixtures of
// every method are made by code (lhasa checks that what they write is real LZH).
#pragma once

#include <cstdint>
#include <string>

#include <vector>

namespace tolven::test {

// Same alias as in doll_files.h; these writers stay free of the other helpers so that the
// benchmarks can build them too.
using Bytes = std::vector<uint8_t>;

struct LzhEncodeOptions {
    // Block-static methods: symbols per block (small values make many blocks).
    int block_symbols = 16384;
    // Allow matches that reach into the dictionary's initial contents (spaces, or the
    // LArc preset for -lz5-).
    bool use_initial_dictionary = true;
    // Longest match used; 0 for the method's own limit.
    int max_match = 0;
};

// Compresses `data` with the five-character method ("-lh0-" .. "-lh7-", "-lzs-", "-lz5-",
// "-lz4-"; stored for anything else). Never fails.
Bytes lzh_encode(const std::string& method, const Bytes& data, const LzhEncodeOptions& opt = {});

// Sample data mixing text, runs and pseudo-random bytes, `size` bytes from `seed`.
Bytes lzh_sample_data(size_t size, uint32_t seed);

} // namespace tolven::test
