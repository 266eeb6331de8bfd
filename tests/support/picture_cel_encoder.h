// Test-only encoder for compressed 32-bit cel blocks: the run-and-cache colour coding and the
// alpha dictionary coding, written independently of the decoders so that round trips check
// them. Depends on nothing but the standard library (the benchmarks include it too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolven::test {

using Bytes = std::vector<uint8_t>;

// How the colour encoder chooses among the codings that give the same pixels.
struct ColourCodingOptions {
    bool use_cache = true;   // code a colour already in its bucket as a cache hit
    int chain_period = 1;    // chain at every n-th chance that has a matching pixel below; 0: never
    bool chain_mode = false; // switch to chain mode when 1023 chained pixels fall in one run
};

// What the colour encoder used, for tests that must cover every path.
struct ColourCodingStats {
    int literals = 0;
    int cache_hits = 0;
    int runs = 0;        // lengths written with a value above 0
    int chains[5] = {};  // chain marks placed at x, x - 1, x - 2, x + 1, x + 2
    int chain_modes = 0; // times chain mode was chosen
};

// Colours are 24-bit values: red in bits 16-23, green in 8-15, blue in 0-7.
// Encodes `width` x `height` colours as a colour stream (bytes, last one padded with zeros).
Bytes p2sf_encode(const std::vector<uint32_t>& colours, int width, int height,
                  const ColourCodingOptions& options = {}, ColourCodingStats* stats = nullptr);

// Encodes alpha values as the alpha code stream (without the two leading bytes of the block).
Bytes alpha_encode(const std::vector<uint8_t>& alpha);

// A whole block: flags 0, the colour stream, then the alpha block.
Bytes p2sf_block(const std::vector<uint32_t>& colours, const std::vector<uint8_t>& alpha, int width,
                 int height, const ColourCodingOptions& options = {},
                 ColourCodingStats* stats = nullptr);

// A whole block: flags 1, the JPEG stream with its length, then the alpha block.
Bytes jpeg_block(const Bytes& jpeg, const std::vector<uint8_t>& alpha);

// The alpha block: two skipped bytes and the code stream.
Bytes alpha_block(const std::vector<uint8_t>& alpha);

// Blue, green, red, alpha pixels as the decoder should leave them.
Bytes bgra_pixels(const std::vector<uint32_t>& colours, const std::vector<uint8_t>& alpha);

// Writes bits most significant first; for hand-assembled streams in tests.
struct BitWriter {
    Bytes bytes;
    int used = 8; // bits used in the last byte
    // Appends the low `n` bits of `value` (n up to 64), most significant first.
    void put(uint64_t value, int n);
    // Appends bits written as a string of '0' and '1' (other characters are skipped).
    void put(const char* bits);
    size_t bit_count() const { return bytes.size() * 8 - (8 - used); }
};

// Appends the length code of value `v` (k ones, a zero, then k bits).
void put_length_value(BitWriter& w, uint64_t v);

} // namespace tolven::test
