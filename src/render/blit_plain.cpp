// The plain blit family: byte loops with integer multiplies and a shift by 8.
#include "render/blit.h"

#include <cstring>

namespace tolven {

namespace {

inline uint8_t mix(uint32_t s, uint32_t d, uint32_t a) {
    return static_cast<uint8_t>((s * a + d * (255 - a)) >> 8);
}

inline void blend3(uint8_t* d, uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    d[0] = mix(b, d[0], a);
    d[1] = mix(g, d[1], a);
    d[2] = mix(r, d[2], a);
}

} // namespace

void blit_index(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                int32_t src_stride, uint8_t key) {
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride)
        for (int32_t x = 0; x < w; ++x)
            if (src[x] != key) dst[x] = src[x];
}

void blit_index_rgb(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                    int32_t src_stride, uint32_t c, const Rgbx* table) {
    if (c == 0) return;
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride) {
        uint8_t* d = dst;
        for (int32_t x = 0; x < w; ++x, d += 3) {
            uint8_t i = src[x];
            if (!i) continue;
            const Rgbx& e = table[i];
            if (c >= 255) {
                d[0] = e.b;
                d[1] = e.g;
                d[2] = e.r;
            } else {
                blend3(d, e.b, e.g, e.r, c);
            }
        }
    }
}

void blit_argb(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
               int32_t src_stride, uint32_t c) {
    if (c == 0) return;
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride) {
        uint8_t* d = dst;
        const uint8_t* s = src;
        for (int32_t x = 0; x < w; ++x, d += 3, s += 4) {
            uint32_t A = s[3];
            if (!A) continue;
            uint32_t a;
            if (c >= 255) {
                if (A == 255) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    continue;
                }
                a = A;
            } else {
                a = (A * c) >> 8;
                if (!a) continue;
            }
            blend3(d, s[0], s[1], s[2], a);
        }
    }
}

void fill_rgb(uint8_t* dst, const uint8_t bgr[3], int32_t count) {
    if (count <= 0) return;
    // One pixel, then the filled part copied onto the rest, doubling each time.
    size_t total = static_cast<size_t>(count) * 3;
    dst[0] = bgr[0];
    dst[1] = bgr[1];
    dst[2] = bgr[2];
    for (size_t done = 3; done < total;) {
        size_t n = done < total - done ? done : total - done;
        std::memcpy(dst + done, dst, n);
        done += n;
    }
}

} // namespace tolven
