// SSE2 helpers for 24-bit pixels, shared by the vector blits and the multiply blend: four
// pixels at a time, one per 32-bit lane, channels widened to 16-bit lanes for the blends.
// Internal to the render library; x86-64 only.
#pragma once

#if defined(__x86_64__) || defined(_M_X64)

#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#define TOLVEN_SSE2 1
// The helpers must melt into the loops that call them.
#define VECTOR_INLINE inline __attribute__((always_inline))

namespace tolven::sse2 {

VECTOR_INLINE uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
VECTOR_INLINE void store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Copies fewer than 16 bytes without a library call (the tails of rows).
VECTOR_INLINE void copy_small(uint8_t* to, const uint8_t* from, int32_t n) {
    for (int32_t i = 0; i < n; ++i) to[i] = from[i];
}

VECTOR_INLINE __m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Four 24-bit pixels spread to one 32-bit lane each: blue, green, red and the next byte.
// Reads one byte past the twelve (the next pixel, the row's padding or the spare row); no
// store of an earlier step overlaps these loads, so they are not held up.
VECTOR_INLINE __m128i load12(const uint8_t* p) {
    __m128i a = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(load32(p))),
                                   _mm_cvtsi32_si128(static_cast<int>(load32(p + 3))));
    __m128i b = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(load32(p + 6))),
                                   _mm_cvtsi32_si128(static_cast<int>(load32(p + 9))));
    return _mm_unpacklo_epi64(a, b);
}

// The inverse of load12: the three colour bytes of each lane written back as 12 bytes. The
// lanes' fourth bytes are dropped, so nothing beyond the four pixels is touched.
VECTOR_INLINE void store12(uint8_t* p, __m128i r) {
    const __m128i n0 = _mm_setr_epi8(-1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i n1 = _mm_setr_epi8(0, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i n2 = _mm_setr_epi8(0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0);
    const __m128i n3 = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0);
    __m128i out =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(r, n0), _mm_and_si128(_mm_srli_si128(r, 1), n1)),
                     _mm_or_si128(_mm_and_si128(_mm_srli_si128(r, 2), n2),
                                  _mm_and_si128(_mm_srli_si128(r, 3), n3)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), out);
    store32(p + 8, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 8))));
}

// (s x a + d x (255 - a)) >> 8 per 16-bit lane, with a and 255 - a given per lane.
VECTOR_INLINE __m128i blend16(__m128i s, __m128i d, __m128i a, __m128i ia) {
    return _mm_srli_epi16(_mm_adds_epu16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)), 8);
}

// Blends four pixels of s into d with per-pixel weights a (low 16 bits of each 32-bit lane).
VECTOR_INLINE __m128i blend4(__m128i s, __m128i d, __m128i a) {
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

// Runs step(d, s) over every four pixels of a run of 32-bit source pixels into 24-bit
// destination pixels, row by row. The last one to three pixels of a row go through small
// buffers whose padding is transparent, which every step leaves alone.
template <class Step>
VECTOR_INLINE void rows_of_four(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h,
                                int32_t dst_pitch, int32_t src_stride, Step step) {
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride) {
        uint8_t* d = dst;
        const uint8_t* s = src;
        int32_t x = 0;
        for (; x + 4 <= w; x += 4, d += 12, s += 16)
            step(d, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        if (x < w) {
            int32_t n = w - x;
            alignas(16) uint8_t sb[16] = {};
            uint8_t db[16] = {};
            copy_small(sb, s, 4 * n);
            copy_small(db, d, 3 * n);
            step(db, _mm_load_si128(reinterpret_cast<const __m128i*>(sb)));
            copy_small(d, db, 3 * n);
        }
    }
}

} // namespace tolven::sse2

#endif
