#include "cli/area_scale.h"

#include <algorithm>
#include <cmath>

namespace tolven::cli {

namespace {

// One output sample's share of the source: the source samples it covers with their weights,
// which add up to 1.
struct Tap {
    int32_t first = 0;
    std::vector<float> weights;
};

// The taps of `dst` samples over `src` samples (dst <= src).
std::vector<Tap> area_taps(int32_t src, int32_t dst) {
    std::vector<Tap> taps(static_cast<size_t>(dst));
    const double step = double(src) / dst;
    for (int32_t i = 0; i < dst; ++i) {
        const double a = i * step, b = std::min<double>(src, (i + 1) * step);
        const int32_t first = static_cast<int32_t>(std::floor(a));
        const int32_t last = std::min<int32_t>(src - 1, static_cast<int32_t>(std::ceil(b)) - 1);
        Tap& t = taps[static_cast<size_t>(i)];
        t.first = first;
        for (int32_t s = first; s <= last; ++s) {
            const double cover = std::min<double>(b, s + 1) - std::max<double>(a, s);
            t.weights.push_back(static_cast<float>(std::max(0.0, cover) / (b - a)));
        }
    }
    return taps;
}

} // namespace

void fit_size(int32_t width, int32_t height, int32_t size, int32_t& out_w, int32_t& out_h) {
    out_w = width;
    out_h = height;
    if (width <= size && height <= size) return;
    if (width >= height) {
        out_w = size;
        out_h = static_cast<int32_t>(std::lround(double(height) * size / width));
    } else {
        out_h = size;
        out_w = static_cast<int32_t>(std::lround(double(width) * size / height));
    }
    out_w = std::max(out_w, 1);
    out_h = std::max(out_h, 1);
}

std::vector<uint8_t> area_scale_rgb(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t dst_w,
                                    int32_t dst_h) {
    std::vector<uint8_t> out;
    if (!src || src_w < 1 || src_h < 1 || dst_w < 1 || dst_h < 1 || dst_w > src_w || dst_h > src_h)
        return out;
    const std::vector<Tap> across = area_taps(src_w, dst_w);
    const std::vector<Tap> down = area_taps(src_h, dst_h);

    // Across first: every source row reduced to dst_w samples, kept in floats.
    std::vector<float> rows(static_cast<size_t>(src_h) * dst_w * 3);
    for (int32_t y = 0; y < src_h; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * src_w * 3;
        float* o = rows.data() + static_cast<size_t>(y) * dst_w * 3;
        for (const Tap& t : across) {
            float r = 0, g = 0, b = 0;
            const uint8_t* p = in + static_cast<size_t>(t.first) * 3;
            for (float w : t.weights) {
                r += w * p[0];
                g += w * p[1];
                b += w * p[2];
                p += 3;
            }
            *o++ = r;
            *o++ = g;
            *o++ = b;
        }
    }
    // Then down the columns.
    out.resize(static_cast<size_t>(dst_w) * dst_h * 3);
    const size_t row_len = static_cast<size_t>(dst_w) * 3;
    std::vector<float> acc(row_len);
    uint8_t* o = out.data();
    for (const Tap& t : down) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* in = rows.data() + static_cast<size_t>(t.first) * row_len;
        for (float w : t.weights) {
            for (size_t i = 0; i < row_len; ++i) acc[i] += w * in[i];
            in += row_len;
        }
        for (size_t i = 0; i < row_len; ++i)
            *o++ = static_cast<uint8_t>(std::clamp(acc[i] + 0.5f, 0.0f, 255.0f));
    }
    return out;
}

} // namespace tolven::cli
