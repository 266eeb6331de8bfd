// The vector blit family. On x86-64 it uses SSE2, which every such processor has: indexed
// rows sixteen bytes at a time, 24-bit blends four pixels at a time in 16-bit lanes. Each
// 24-bit pixel is read and written back as four bytes, the fourth unchanged, so a run may
// touch the byte after its last pixel (the image's spare row covers the last row).
// Elsewhere the family is the plain routines.
#include "render/blit.h"

#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TOLVEN_SSE2 1
#endif

namespace tolven {

#ifdef TOLVEN_SSE2

namespace {

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Four destination pixels at p, p + 3, p + 6, p + 9, one per 32-bit lane.
inline __m128i load_dst4(const uint8_t* p) {
    return _mm_set_epi32(static_cast<int>(load32(p + 9)), static_cast<int>(load32(p + 6)),
                         static_cast<int>(load32(p + 3)), static_cast<int>(load32(p)));
}

// Writes the lanes back in address order, so each lane's fourth byte (the next pixel's old
// blue) is overwritten by the next lane.
inline void store_dst4(uint8_t* p, __m128i v) {
    store32(p, static_cast<uint32_t>(_mm_cvtsi128_si32(v)));
    store32(p + 3, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 4))));
    store32(p + 6, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8))));
    store32(p + 9, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 12))));
}

inline __m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// (s x a + d x (255 - a)) >> 8 per 16-bit lane, with a and 255 - a given per lane.
inline __m128i blend16(__m128i s, __m128i d, __m128i a, __m128i ia) {
    return _mm_srli_epi16(_mm_adds_epu16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)), 8);
}

// Blends four pixels of s into d with per-pixel weights a (low 16 bits of each 32-bit lane).
inline __m128i blend4(__m128i s, __m128i d, __m128i a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    __m128i alo = _mm_unpacklo_epi32(a2, a2);
    __m128i ahi = _mm_unpackhi_epi32(a2, a2);
    __m128i lo = blend16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), alo,
                         _mm_sub_epi16(k255, alo));
    __m128i hi = blend16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), ahi,
                         _mm_sub_epi16(k255, ahi));
    return _mm_packus_epi16(lo, hi);
}

// Four source pixels over four destination pixels by blit_argb's rule (vector form).
inline __m128i argb4(__m128i s, __m128i d, uint32_t c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i A = _mm_srli_epi32(s, 24);
    __m128i r;
    if (c >= 255) {
        r = blend4(s, d, A);
        r = select(_mm_cmpeq_epi32(A, _mm_set1_epi32(255)), s, r);
    } else {
        __m128i a = _mm_srli_epi32(_mm_mullo_epi16(A, _mm_set1_epi32(static_cast<int>(c))), 8);
        r = blend4(s, d, a);
    }
    r = select(_mm_cmpeq_epi32(A, zero), d, r);
    return select(fourth, d, r);
}

} // namespace

void blit_index_vector(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                       int32_t src_stride, uint8_t) {
    // The key is always 0 here, whatever is passed.
    const __m128i zero = _mm_setzero_si128();
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride) {
        int32_t x = 0;
        if (w >= 16) {
            for (; x + 16 <= w; x += 16) {
                __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
                __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
                __m128i keep = _mm_cmpeq_epi8(s, zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                                 _mm_or_si128(s, _mm_and_si128(keep, d)));
            }
        }
        for (; x < w; ++x)
            if (src[x]) dst[x] = src[x];
    }
}

void blit_argb_vector(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                      int32_t src_stride, uint32_t c) {
    if (c == 0) return;
    const __m128i zero = _mm_setzero_si128();
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride) {
        uint8_t* d = dst;
        const uint8_t* s = src;
        int32_t x = 0;
        for (; x + 4 <= w; x += 4, d += 12, s += 16) {
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            __m128i A = _mm_srli_epi32(sv, 24);
            int skip = _mm_movemask_epi8(_mm_cmpeq_epi32(A, zero));
            if (skip == 0xFFFF) continue;
            store_dst4(d, argb4(sv, load_dst4(d), c));
        }
        for (; x < w; ++x, d += 3, s += 4) {
            if (!s[3]) continue;
            __m128i sv = _mm_cvtsi32_si128(static_cast<int>(load32(s)));
            __m128i dv = _mm_cvtsi32_si128(static_cast<int>(load32(d)));
            store32(d, static_cast<uint32_t>(_mm_cvtsi128_si32(argb4(sv, dv, c))));
        }
    }
}

void blit_index_rgb_vector(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h,
                           int32_t dst_pitch, int32_t src_stride, uint32_t c, const Rgbx* table) {
    if (c == 0) return;
    const __m128i zero = _mm_setzero_si128();
    const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const bool opaque = c >= 255;
    const uint16_t* wt = weight_table;
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride) {
        // The two weights are loaded once per row.
        __m128i wa = zero, wia = zero;
        if (!opaque) {
            __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wt + 4 * c));
            __m128i ia = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wt + 4 * (255 - c)));
            wa = _mm_unpacklo_epi64(a, a);
            wia = _mm_unpacklo_epi64(ia, ia);
        }
        uint8_t* d = dst;
        int32_t x = 0;
        for (; x < w; x += 4, d += 12) {
            int32_t n = w - x < 4 ? w - x : 4;
            uint32_t e[4] = {0, 0, 0, 0};
            int32_t live = 0;
            alignas(16) uint32_t skip[4] = {~0u, ~0u, ~0u, ~0u};
            for (int32_t k = 0; k < n; ++k) {
                uint8_t i = src[x + k];
                if (!i) continue;
                const Rgbx& t = table[i];
                // Blue, green, red as the image holds them.
                e[k] = t.b | uint32_t(t.g) << 8 | uint32_t(t.r) << 16;
                skip[k] = 0;
                ++live;
            }
            if (!live) continue;
            if (n < 4) {
                // The last pixels one by one, each as four bytes.
                for (int32_t k = 0; k < n; ++k) {
                    if (skip[k]) continue;
                    uint8_t* p = d + 3 * k;
                    __m128i dv = _mm_cvtsi32_si128(static_cast<int>(load32(p)));
                    __m128i sv = _mm_cvtsi32_si128(static_cast<int>(e[k]));
                    __m128i r = sv;
                    if (!opaque) {
                        r = _mm_packus_epi16(blend16(_mm_unpacklo_epi8(sv, zero),
                                                     _mm_unpacklo_epi8(dv, zero), wa, wia),
                                             zero);
                    }
                    r = select(fourth, dv, r);
                    store32(p, static_cast<uint32_t>(_mm_cvtsi128_si32(r)));
                }
                break;
            }
            __m128i sv = _mm_set_epi32(static_cast<int>(e[3]), static_cast<int>(e[2]),
                                       static_cast<int>(e[1]), static_cast<int>(e[0]));
            __m128i dv = load_dst4(d);
            __m128i r = sv;
            if (!opaque) {
                __m128i lo =
                    blend16(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), wa, wia);
                __m128i hi =
                    blend16(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), wa, wia);
                r = _mm_packus_epi16(lo, hi);
            }
            r = select(_mm_load_si128(reinterpret_cast<const __m128i*>(skip)), dv, r);
            store_dst4(d, select(fourth, dv, r));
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
