#include "picture_encoders.h"

#include <algorithm>
#include <cstring>

namespace tolven::test {

namespace {

void le16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

constexpr int kCopyX[16] = {0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
constexpr int kCopyY[16] = {0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16};

} // namespace

Bytes mag_encode(int w, int h, bool colors256, const Bytes& pixels, const Bytes& rgb) {
    // Data bytes: 256 colours one per pixel, 16 colours two per byte (left in the high bits).
    const int row_bytes = colors256 ? w : w / 2;
    Bytes packed(size_t(row_bytes) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = pixels[size_t(y) * w + x];
            if (colors256)
                packed[size_t(y) * row_bytes + x] = v;
            else
                packed[size_t(y) * row_bytes + x / 2] |= x & 1 ? v & 15 : uint8_t(v << 4);
        }
    const int units = row_bytes / 2, flag_bytes = (units + 1) / 2;
    Bytes flag_a, flag_b, data;
    std::vector<uint8_t> prev(size_t(flag_bytes), 0);
    int bit = 0;
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> row(size_t(flag_bytes), 0);
        for (int u = 0; u < units; ++u) {
            const uint8_t* me = &packed[size_t(y) * row_bytes + 2 * u];
            int k = 0;
            for (int c = 1; c < 16 && !k; ++c) {
                int sx = u - kCopyX[c], sy = y - kCopyY[c];
                if (sx < 0 || sy < 0) continue;
                const uint8_t* s = &packed[size_t(sy) * row_bytes + 2 * sx];
                if (s[0] == me[0] && s[1] == me[1]) k = c;
            }
            row[size_t(u / 2)] |= u & 1 ? uint8_t(k) : uint8_t(k << 4);
            if (!k) {
                data.push_back(me[0]);
                data.push_back(me[1]);
            }
        }
        for (int f = 0; f < flag_bytes; ++f) {
            if (bit == 0) flag_a.push_back(0);
            uint8_t diff = row[size_t(f)] ^ prev[size_t(f)];
            if (diff) {
                flag_a.back() |= uint8_t(0x80 >> bit);
                flag_b.push_back(diff);
            }
            bit = (bit + 1) & 7;
        }
        std::copy(row.begin(), row.end(), prev.begin());
    }
    // Signature, machine, user name (18 blanks), a comment and its end mark.
    const std::string head = "MAKI02  TEST" + std::string(18, ' ') + "test picture\x1a";
    Bytes out;
    out.reserve(head.size() + 32 + 3 * 256 + flag_a.size() + flag_b.size() + data.size());
    for (char c : head) out.push_back(uint8_t(c));
    const size_t header = out.size();
    const int colors = colors256 ? 256 : 16;
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    out.push_back(colors256 ? 0x80 : 0);
    le16(out, 0);
    le16(out, 0);
    le16(out, uint32_t(w - 1));
    le16(out, uint32_t(h - 1));
    const uint32_t a_off = 32 + 3 * colors;
    const uint32_t b_off = a_off + uint32_t(flag_a.size());
    const uint32_t d_off = b_off + uint32_t(flag_b.size());
    le32(out, a_off);
    le32(out, b_off);
    le32(out, uint32_t(flag_b.size()));
    le32(out, d_off);
    le32(out, uint32_t(data.size()));
    for (int i = 0; i < colors; ++i) { // green, red, blue
        out.push_back(rgb[3 * i + 1]);
        out.push_back(rgb[3 * i]);
        out.push_back(rgb[3 * i + 2]);
    }
    (void)header;
    out.insert(out.end(), flag_a.begin(), flag_a.end());
    out.insert(out.end(), flag_b.begin(), flag_b.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes dpx_runs(const Bytes& in) {
    Bytes out;
    for (size_t i = 0; i < in.size();) {
        size_t n = 1;
        while (i + n < in.size() && in[i + n] == in[i] && n < 255) ++n;
        if (n >= 2) {
            out.push_back(in[i]);
            out.push_back(in[i]);
            out.push_back(uint8_t(n));
        } else {
            out.push_back(in[i]);
        }
        i += n;
    }
    return out;
}

Bytes dpx_encode(int w, int h, const Bytes& rgb, const std::vector<DpxBitmap>& bitmaps,
                 int64_t count) {
    Bytes out(160, 0);
    std::memcpy(out.data(), "DPX", 3);
    set32(out, 136, uint32_t(w));
    set32(out, 140, uint32_t(h));
    set32(out, 144, uint32_t(count < 0 ? int64_t(bitmaps.size()) : count));
    for (int i = 0; i < 256; ++i) {
        out.push_back(rgb[3 * i + 2]);
        out.push_back(rgb[3 * i + 1]);
        out.push_back(rgb[3 * i]);
        out.push_back(0);
    }
    const int row = (w + 3) & ~3;
    for (const DpxBitmap& b : bitmaps) {
        const uint32_t size = std::max<uint32_t>(b.record_size, uint32_t(33 + b.comment.size()));
        Bytes rec(size, 0);
        set32(rec, 0, size);
        uint32_t flags = (b.runs ? 0x20 : 0) | (b.trailer.empty() ? 0 : 0x11);
        set32(rec, 4, flags);
        set32(rec, 16, uint32_t(b.trailer.size()));
        set32(rec, 24, uint32_t(row * h));
        std::memcpy(rec.data() + 32, b.comment.data(), b.comment.size());
        out.insert(out.end(), rec.begin(), rec.end());
        Bytes px(size_t(row) * h, 0);
        for (int y = 0; y < h; ++y) // bottom row first
            std::memcpy(&px[size_t(h - 1 - y) * row], &b.pixels[size_t(y) * w], size_t(w));
        Bytes coded = b.runs ? dpx_runs(px) : px;
        out.insert(out.end(), coded.begin(), coded.end());
        out.insert(out.end(), b.trailer.begin(), b.trailer.end());
    }
    return out;
}

Bytes bmp8_encode(int w, int h, const Bytes& pixels, const Bytes& rgb) {
    const int row = (w + 3) & ~3;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    le32(out, uint32_t(14 + 40 + 1024 + row * h));
    le32(out, 0);
    le32(out, 14 + 40 + 1024);
    le32(out, 40);
    le32(out, uint32_t(w));
    le32(out, uint32_t(h));
    le16(out, 1);
    le16(out, 8);
    le32(out, 0);
    le32(out, uint32_t(row * h));
    le32(out, 0);
    le32(out, 0);
    le32(out, 256);
    le32(out, 0);
    for (int i = 0; i < 256; ++i) {
        out.push_back(rgb[3 * i + 2]);
        out.push_back(rgb[3 * i + 1]);
        out.push_back(rgb[3 * i]);
        out.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) out.push_back(pixels[size_t(y) * w + x]);
        for (int x = w; x < row; ++x) out.push_back(0);
    }
    return out;
}

} // namespace tolven::test
