// 32-bit cels in 256-colour mode. The 8-bit image holds palette indices and the blit table
// has no conversion for 32-bit pixels, which it would copy as if they were indices. What the
// user sees instead: each pixel that is at least half opaque takes the nearest colour of the
// current group among the colours the doll registered (never index 0, which is the
// background; entries past the registered ones are unused black), the rest stays
// transparent. The
// result is a fair 256-colour picture of the cel; the True Color view shows it exactly.
#include <array>
#include <cstring>

#include "render/blit.h"

namespace tolven {

namespace {

// Colours already matched in this call: a direct-mapped cache keyed by the 24-bit colour.
struct NearestCache {
    static constexpr uint32_t kSlots = 4096;
    std::array<uint32_t, kSlots> key; // colour | 1 << 24 when filled
    std::array<uint8_t, kSlots> index;
    NearestCache() { key.fill(0); }
};

uint8_t nearest(const Rgbx* colors, int32_t count, uint32_t b, uint32_t g, uint32_t r) {
    uint32_t best = ~0u;
    uint8_t best_i = 1;
    for (int32_t i = 1; i < count; ++i) {
        int32_t dr = int32_t(colors[i].r) - int32_t(r);
        int32_t dg = int32_t(colors[i].g) - int32_t(g);
        int32_t db = int32_t(colors[i].b) - int32_t(b);
        uint32_t dist = uint32_t(dr * dr + dg * dg + db * db);
        if (dist < best) {
            best = dist;
            best_i = static_cast<uint8_t>(i);
            if (!dist) break;
        }
    }
    return best_i;
}

} // namespace

void blit_argb_nearest(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                       int32_t src_stride, const Rgbx* colors, int32_t count) {
    if (count < 2) count = 2;
    if (count > kColors) count = kColors;
    NearestCache cache;
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride) {
        const uint8_t* s = src;
        for (int32_t x = 0; x < w; ++x, s += 4) {
            if (s[3] < 128) continue;
            uint32_t rgb = s[0] | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
            uint32_t slot = (rgb ^ (rgb >> 12)) & (NearestCache::kSlots - 1);
            if (cache.key[slot] != (rgb | 1u << 24)) {
                cache.key[slot] = rgb | 1u << 24;
                cache.index[slot] = nearest(colors, count, s[0], s[1], s[2]);
            }
            dst[x] = cache.index[slot];
        }
    }
}

} // namespace tolven
