// The vector blit family. On x86-64 it uses SSE2, which every such processor has: indexed
// rows sixteen bytes at a time, 24-bit blends four pixels (twelve bytes, spread to 32-bit
// lanes) at a time in 16-bit lanes. A step reads one byte past its four pixels (the image's
// spare row covers the last row) and writes exactly their twelve bytes; the last one to three
// pixels of a row go through a small buffer. Elsewhere the family is the plain routines.
#include "render/blit.h"

#include <cstring>

#include "render/sse2_pixels.h"

namespace tolven {

#ifdef TOLVEN_SSE2

using namespace sse2;

namespace {

// Four 32-bit source pixels over four 24-bit destination pixels at d (vector rule: weight 0
// from a translucent cel still blends).
VECTOR_INLINE void argb4(uint8_t* d, __m128i s, uint32_t c) {
    const __m128i zero = _mm_setzero_si128();
    __m128i A = _mm_srli_epi32(s, 24);
    __m128i skip = _mm_cmpeq_epi32(A, zero);
    if (_mm_movemask_epi8(skip) == 0xFFFF) return;
    if (c >= 255) {
        __m128i opaque = _mm_cmpeq_epi32(A, _mm_set1_epi32(255));
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            store12(d, s);
            return;
        }
        __m128i dv = load12(d);
        __m128i r = select(opaque, s, blend4(s, dv, A));
        store12(d, select(skip, dv, r));
    } else {
        __m128i a = _mm_srli_epi32(_mm_mullo_epi16(A, _mm_set1_epi32(static_cast<int>(c))), 8);
        __m128i dv = load12(d);
        store12(d, select(skip, dv, blend4(s, dv, a)));
    }
}

// Four pixels of a colour table blended with the row's constant weights; lanes whose mask
// is set keep the destination.
VECTOR_INLINE void index4(uint8_t* d, __m128i s, __m128i keep, __m128i wa, __m128i wia) {
    const __m128i zero = _mm_setzero_si128();
    __m128i dv = load12(d);
    __m128i lo = blend16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(dv, zero), wa, wia);
    __m128i hi = blend16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(dv, zero), wa, wia);
    store12(d, select(keep, dv, _mm_packus_epi16(lo, hi)));
}

// Zero bytes among the 16 at p, one bit each.
VECTOR_INLINE unsigned zero_mask16(const uint8_t* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
}

// One row of an opaque indexed cel: the runs of non-zero indices are found sixteen at a time
// and written in one tight loop each, every pixel but a run's last as four bytes (the next
// pixel of the run overwrites the fourth).
VECTOR_INLINE void index_row_opaque(uint8_t* dst, const uint8_t* src, int32_t w,
                                    const Rgbx* table) {
    int32_t x = 0;
    while (x < w) {
        if (x + 16 <= w) {
            unsigned m = zero_mask16(src + x);
            if (m == 0xFFFFu) {
                x += 16;
                continue;
            }
            x += __builtin_ctz(~m); // to the run's first pixel
        } else if (!src[x]) {
            ++x;
            continue;
        }
        int32_t e = x + 1;
        for (;;) {
            if (e + 16 <= w) {
                unsigned m = zero_mask16(src + e);
                if (!m) {
                    e += 16;
                    continue;
                }
                e += __builtin_ctz(m);
            } else {
                while (e < w && src[e]) ++e;
            }
            break;
        }
        uint8_t* p = dst + 3 * x;
#pragma GCC unroll 4
        for (; x < e - 1; ++x, p += 3)
            store32(p,
                    __builtin_bswap32(load32(reinterpret_cast<const uint8_t*>(&table[src[x]]))) >>
                        8);
        const Rgbx& last = table[src[x]];
        p[0] = last.b;
        p[1] = last.g;
        p[2] = last.r;
        x = e;
    }
}

VECTOR_INLINE uint32_t bgr_of(const Rgbx& e) {
    return e.b | uint32_t(e.g) << 8 | uint32_t(e.r) << 16;
}

} // namespace

void blit_index_vector(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                       int32_t src_stride, uint8_t) {
    // The key is always 0 here, whatever is passed.
    const __m128i zero = _mm_setzero_si128();
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride) {
        int32_t x = 0;
        for (; x + 16 <= w; x += 16) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            __m128i keep = _mm_cmpeq_epi8(s, zero);
            int m = _mm_movemask_epi8(keep);
            if (m == 0xFFFF) continue;
            __m128i* d = reinterpret_cast<__m128i*>(dst + x);
            if (m == 0) {
                _mm_storeu_si128(d, s);
                continue;
            }
            _mm_storeu_si128(d, _mm_or_si128(s, _mm_and_si128(keep, _mm_loadu_si128(d))));
        }
        for (; x < w; ++x)
            if (src[x]) dst[x] = src[x];
    }
}

void blit_argb_vector(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                      int32_t src_stride, uint32_t c) {
    if (c == 0) return;
    rows_of_four(dst, src, w, h, dst_pitch, src_stride,
                 [c](uint8_t* d, __m128i s) { argb4(d, s, c); });
}

void blit_index_rgb_vector(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h,
                           int32_t dst_pitch, int32_t src_stride, uint32_t c, const Rgbx* table) {
    if (c == 0) return;
    const __m128i zero = _mm_setzero_si128();
    const bool opaque = c >= 255;
    const uint16_t* wt = weight_table();
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride) {
        // The two weights are loaded once per row.
        __m128i wa = zero, wia = zero;
        if (!opaque) {
            __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wt + 4 * c));
            __m128i ia = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wt + 4 * (255 - c)));
            wa = _mm_unpacklo_epi64(a, a);
            wia = _mm_unpacklo_epi64(ia, ia);
        }
        if (opaque) {
            index_row_opaque(dst, src, w, table);
            continue;
        }
        int32_t x = 0;
        // Sixteen indices at a time: runs of index 0 are passed over at once.
        for (; x < w; x += 16) {
            int32_t n = w - x < 16 ? w - x : 16;
            unsigned live;
            if (n == 16) {
                __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
                live =
                    ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(idx, zero))) & 0xFFFFu;
            } else {
                live = 0;
                for (int32_t k = 0; k < n; ++k)
                    if (src[x + k]) live |= 1u << k;
            }
            if (!live) continue;
            for (int32_t g = 0; g < n; g += 4) {
                unsigned m = (live >> g) & 0xFu;
                if (!m) continue;
                int32_t count = n - g < 4 ? n - g : 4;
                const uint8_t* i = src + x + g;
                uint32_t e[4] = {0, 0, 0, 0};
                for (int32_t k = 0; k < count; ++k) e[k] = bgr_of(table[i[k]]);
                __m128i sv = _mm_setr_epi32(static_cast<int>(e[0]), static_cast<int>(e[1]),
                                            static_cast<int>(e[2]), static_cast<int>(e[3]));
                __m128i keep =
                    _mm_setr_epi32(m & 1 ? 0 : -1, m & 2 ? 0 : -1, m & 4 ? 0 : -1, m & 8 ? 0 : -1);
                uint8_t* p = dst + 3 * (x + g);
                if (count == 4) {
                    index4(p, sv, keep, wa, wia);
                } else {
                    uint8_t db[16] = {};
                    copy_small(db, p, 3 * count);
                    index4(db, sv, keep, wa, wia);
                    copy_small(p, db, 3 * count);
                }
            }
        }
    }
}

#else

void blit_index_vector(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                       int32_t src_stride, uint8_t) {
    blit_index(dst, src, w, h, dst_pitch, src_stride, 0);
}
void blit_index_rgb_vector(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h,
                           int32_t dst_pitch, int32_t src_stride, uint32_t c, const Rgbx* table) {
    blit_index_rgb(dst, src, w, h, dst_pitch, src_stride, c, table);
}
void blit_argb_vector(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                      int32_t src_stride, uint32_t c) {
    blit_argb(dst, src, w, h, dst_pitch, src_stride, c);
}

#endif

} // namespace tolven
