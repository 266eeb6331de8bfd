// Nearest-neighbour scalers for painting the image at a zoom: destination pixel (i, j)
// takes source pixel (floor(i x sw / dw), floor(j x sh / dh)), stepped with error
// accumulators (additions and comparisons only). Pitches are signed bytes per row.
#pragma once

#include <cstdint>

namespace tolven {

using ScaleFn = void (*)(uint8_t* dst, int32_t dw, int32_t dh, const uint8_t* src, int32_t sw,
                         int32_t sh, int32_t src_pitch, int32_t dst_pitch);

// One byte per pixel (palette indices).
void scale_nearest_8(uint8_t* dst, int32_t dw, int32_t dh, const uint8_t* src, int32_t sw,
                     int32_t sh, int32_t src_pitch, int32_t dst_pitch);
// Three bytes per pixel (blue, green, red).
void scale_nearest_24(uint8_t* dst, int32_t dw, int32_t dh, const uint8_t* src, int32_t sw,
                      int32_t sh, int32_t src_pitch, int32_t dst_pitch);
// As scale_nearest_24, every byte written through the gamma curve.
void scale_nearest_24_gamma(uint8_t* dst, int32_t dw, int32_t dh, const uint8_t* src, int32_t sw,
                            int32_t sh, int32_t src_pitch, int32_t dst_pitch);

struct Scene;

// Sets the scene's 24-bit scaler from its gamma_on: the gamma variant while gamma correction
// is on. Cannot fail.
void scaler_24_select(Scene& s);

} // namespace tolven
