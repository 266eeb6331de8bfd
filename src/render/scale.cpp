#include "render/scale.h"

#include <cstring>

#include "render/gamma.h"
#include "render/scene.h"

namespace tolven {

namespace {

// The common walk: `put` copies one source pixel to one destination pixel (unchanged when
// Plain, which lets a one-to-one walk copy whole rows).
template <int Bytes, bool Plain, class Put>
void scale_walk(uint8_t* dst, int32_t dw, int32_t dh, const uint8_t* src, int32_t sw, int32_t sh,
                int32_t src_pitch, int32_t dst_pitch, Put put) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    if (dw == sw && dh == sh && Plain) {
        // One to one (100 %, gamma off): each row is a copy.
        for (int32_t j = 0; j < dh; ++j, dst += dst_pitch, src += src_pitch)
            std::memcpy(dst, src, static_cast<size_t>(dw) * Bytes);
        return;
    }
    // The source steps are taken before each pixel but the first, so that no address
    // beyond the last source pixel is ever formed.
    int32_t row_err = 0;
    const uint8_t* srow = src;
    for (int32_t j = 0; j < dh; ++j, dst += dst_pitch) {
        if (j) {
            row_err += sh;
            while (row_err >= dh) {
                row_err -= dh;
                srow += src_pitch;
            }
        }
        const uint8_t* s = srow;
        uint8_t* d = dst;
        int32_t col_err = 0;
        for (int32_t i = 0; i < dw; ++i, d += Bytes) {
            if (i) {
                col_err += sw;
                while (col_err >= dw) {
                    col_err -= dw;
                    s += Bytes;
                }
            }
            put(d, s);
        }
    }
}

} // namespace

void scale_nearest_8(uint8_t* dst, int32_t dw, int32_t dh, const uint8_t* src, int32_t sw,
                     int32_t sh, int32_t src_pitch, int32_t dst_pitch) {
    scale_walk<1, true>(dst, dw, dh, src, sw, sh, src_pitch, dst_pitch,
                        [](uint8_t* d, const uint8_t* s) { *d = *s; });
}

void scale_nearest_24(uint8_t* dst, int32_t dw, int32_t dh, const uint8_t* src, int32_t sw,
                      int32_t sh, int32_t src_pitch, int32_t dst_pitch) {
    scale_walk<3, true>(dst, dw, dh, src, sw, sh, src_pitch, dst_pitch,
                        [](uint8_t* d, const uint8_t* s) {
                            d[0] = s[0];
                            d[1] = s[1];
                            d[2] = s[2];
                        });
}

void scale_nearest_24_gamma(uint8_t* dst, int32_t dw, int32_t dh, const uint8_t* src, int32_t sw,
                            int32_t sh, int32_t src_pitch, int32_t dst_pitch) {
    const uint8_t* g = gamma_curve();
    scale_walk<3, false>(dst, dw, dh, src, sw, sh, src_pitch, dst_pitch,
                         [g](uint8_t* d, const uint8_t* s) {
                             d[0] = g[s[0]];
                             d[1] = g[s[1]];
                             d[2] = g[s[2]];
                         });
}

void scaler_24_select(Scene& s) {
    s.scaler_24 = s.gamma_on ? scale_nearest_24_gamma : scale_nearest_24;
}

} // namespace tolven
