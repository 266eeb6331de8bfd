// The multiply blend of 32-bit cels. It has one form for both blit families (the compositor
// calls it directly), so its pixels never depend on the family; on x86-64 that one form runs
// four pixels at a time with SSE2, elsewhere the scalar loop below.
#include <cstring>

#include "render/blit.h"
#include "render/sse2_pixels.h"

namespace tolven {

namespace {

inline uint8_t mix(uint32_t s, uint32_t d, uint32_t a) {
    return static_cast<uint8_t>((s * a + d * (255 - a)) >> 8);
}

} // namespace

void blit_argb_multiply_scalar(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h,
                               int32_t dst_pitch, int32_t src_stride, uint32_t c) {
    if (c == 0) return;
    for (int32_t y = 0; y < h; ++y, dst += dst_pitch, src += src_stride) {
        uint8_t* d = dst;
        const uint8_t* s = src;
        for (int32_t x = 0; x < w; ++x, d += 3, s += 4) {
            uint32_t A = s[3];
            if (!A) continue;
            // White multiplies to the pixel itself: nothing to do. Black needs no case of its
            // own: (0 x d) >> 8 is 0.
            if ((s[0] & s[1] & s[2]) == 255) continue;
            uint32_t m0 = (uint32_t(s[0]) * d[0]) >> 8;
            uint32_t m1 = (uint32_t(s[1]) * d[1]) >> 8;
            uint32_t m2 = (uint32_t(s[2]) * d[2]) >> 8;
            uint32_t a;
            if (c >= 255) {
                if (A == 255) {
                    d[0] = static_cast<uint8_t>(m0);
                    d[1] = static_cast<uint8_t>(m1);
                    d[2] = static_cast<uint8_t>(m2);
                    continue;
                }
                a = A;
            } else {
                a = (A * c) >> 8;
                if (!a) continue;
            }
            d[0] = mix(m0, d[0], a);
            d[1] = mix(m1, d[1], a);
            d[2] = mix(m2, d[2], a);
        }
    }
}

#ifdef TOLVEN_SSE2

namespace {

using namespace sse2;

// Four pixels by the scalar rule.
VECTOR_INLINE void multiply4(uint8_t* d, __m128i s, uint32_t c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i white = _mm_set1_epi32(0x00FFFFFF);
    __m128i A = _mm_srli_epi32(s, 24);
    __m128i skip =
        _mm_or_si128(_mm_cmpeq_epi32(A, zero), _mm_cmpeq_epi32(_mm_and_si128(s, white), white));
    __m128i a = A;
    if (c < 255) {
        a = _mm_srli_epi32(_mm_mullo_epi16(A, _mm_set1_epi32(static_cast<int>(c))), 8);
        skip = _mm_or_si128(skip, _mm_cmpeq_epi32(a, zero)); // weight 0 leaves the pixel
    }
    if (_mm_movemask_epi8(skip) == 0xFFFF) return;
    __m128i dv = load12(d);
    __m128i mlo =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(dv, zero)), 8);
    __m128i mhi =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(dv, zero)), 8);
    __m128i m = _mm_packus_epi16(mlo, mhi);
    __m128i r = blend4(m, dv, a);
    if (c >= 255) r = select(_mm_cmpeq_epi32(A, _mm_set1_epi32(255)), m, r);
    store12(d, select(skip, dv, r));
}

} // namespace

void blit_argb_multiply(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                        int32_t src_stride, uint32_t c) {
    if (c == 0) return;
    rows_of_four(dst, src, w, h, dst_pitch, src_stride,
                 [c](uint8_t* d, __m128i s) { multiply4(d, s, c); });
}

#else

void blit_argb_multiply(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch,
                        int32_t src_stride, uint32_t c) {
    blit_argb_multiply_scalar(dst, src, w, h, dst_pitch, src_stride, c);
}

#endif

} // namespace tolven
