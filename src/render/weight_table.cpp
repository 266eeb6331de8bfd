// The weight table of the vector family: entry k holds k in four 16-bit words.
#include <array>
#include <cstdint>

#include "render/blit.h"

namespace tolven {

namespace {

constexpr std::array<uint16_t, 257 * 4 + 12> make_weights() {
    std::array<uint16_t, 257 * 4 + 12> t{};
    for (int k = 0; k <= 256; ++k)
        for (int lane = 0; lane < 4; ++lane) t[4 * k + lane] = static_cast<uint16_t>(k);
    return t;
}

alignas(32) constexpr std::array<uint16_t, 257 * 4 + 12> kWeights = make_weights();

} // namespace

const uint16_t* weight_table() {
    return kWeights.data();
}

} // namespace tolven
