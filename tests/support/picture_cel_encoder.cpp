// Included by its sibling name so that the benchmarks can compile this file too.
#include "picture_cel_encoder.h"

#include <algorithm>
#include <array>
#include <list>
#include <map>
#include <utility>

namespace tolven::test {

// ---------------------------------------------------------------------------------------
// Bits

void BitWriter::put(uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
        if (used == 8) {
            bytes.push_back(0);
            used = 0;
        }
        if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> used);
        ++used;
    }
}

void BitWriter::put(const char* bits) {
    for (; *bits; ++bits)
        if (*bits == '0' || *bits == '1') put(static_cast<uint64_t>(*bits - '0'), 1);
}

void put_length_value(BitWriter& w, uint64_t v) {
    int k = 0;
    while ((uint64_t{2} << k) - 1 <= v) ++k; // 2^(k+1) - 1 <= v: v needs a longer prefix
    for (int i = 0; i < k; ++i) w.put(1, 1);
    w.put(0, 1);
    if (k > 0) w.put(v - ((uint64_t{1} << k) - 1), k);
}

// ---------------------------------------------------------------------------------------
// Colours
//
// The encoder walks the pixels in the decoder's order with the decoder's state. The length
// after a new colour is not known until the run ends, so the stream is kept as pieces, some
// of which are length slots filled in when their run closes. Chain mode is chosen after the
// fact: when 1023 chained pixels fall inside one open run, that run's slot becomes the chain
// mode value and a new slot follows the 1023rd chained pixel, which is exactly what the
// decoder reads in chain mode.

namespace {

struct Piece {
    uint64_t bits = 0;
    int n = 0;
    int slot = -1; // >= 0: the length value of slots[slot]
};

struct ColourEncoder {
    const std::vector<uint32_t>& target;
    int width, height;
    ColourCodingOptions options;
    ColourCodingStats stats;
    std::vector<Piece> pieces;
    std::vector<uint64_t> slots;
    int open = -1;
    uint64_t open_count = 0; // unmarked pixels repeating Q since the open slot
    int open_marks = 0;      // marked pixels since the open slot
    uint32_t q = 0;
    std::array<std::array<uint32_t, 64>, 256> cache{};
    std::array<int, 256> head{};
    std::vector<int64_t> cur, next; // marks: colour, or -1; index = x + 2
    int chances = 0;
    int rotation = 0;

    ColourEncoder(const std::vector<uint32_t>& t, int w, int h, const ColourCodingOptions& o)
        : target(t), width(w), height(h), options(o), cur(w + 4, -1), next(w + 4, -1) {}

    void put(uint64_t bits, int n) { pieces.push_back({bits, n, -1}); }

    void open_slot() {
        slots.push_back(0);
        pieces.push_back({0, 0, static_cast<int>(slots.size() - 1)});
        open = static_cast<int>(slots.size() - 1);
        open_count = 0;
        open_marks = 0;
    }

    void close_slot() {
        slots[open] = open_count < 1023 ? open_count : open_count + 1;
        if (open_count > 0) ++stats.runs;
        open = -1;
    }

    void put_colour(uint32_t c) {
        int b = (q >> 16) & 0xFF;
        if (options.use_cache) {
            for (int k = 0; k < 64; ++k) {
                if (cache[b][(k + head[b]) & 63] == c) {
                    put(1, 1);
                    put(static_cast<uint64_t>(k), 6);
                    ++stats.cache_hits;
                    q = c;
                    return;
                }
            }
        }
        put(0, 1);
        head[b] = (head[b] - 1) & 63;
        cache[b][head[b]] = c;
        put(c, 24);
        ++stats.literals;
        q = c;
    }

    // One chance to chain colour Q from (x, y) into the line below.
    void put_chain(int x, int y) {
        ++chances;
        if (options.chain_period > 0 && y + 1 < height && chances % options.chain_period == 0) {
            static constexpr int kShift[5] = {0, -1, -2, 1, 2};
            static constexpr const char* kCode[5] = {"11", "1011", "1010", "1001", "1000"};
            for (int i = 0; i < 5; ++i) {
                int dir = (rotation + i) % 5;
                int at = x + kShift[dir];
                if (at < 0 || at >= width) continue;
                if (target[static_cast<size_t>(y + 1) * width + at] != q) continue;
                if (next[at + 2] >= 0) continue;
                next[at + 2] = q;
                for (const char* p = kCode[dir]; *p; ++p) put(static_cast<uint64_t>(*p - '0'), 1);
                ++stats.chains[dir];
                ++rotation;
                return;
            }
        }
        put(0, 1);
    }

    void run() {
        q = 0;
        open_slot();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t t = target[static_cast<size_t>(y) * width + x];
                if (cur[x + 2] >= 0) {
                    q = static_cast<uint32_t>(cur[x + 2]); // equals t: chains only go there
                    put_chain(x, y);
                    if (++open_marks == 1023 && options.chain_mode) {
                        slots[open] = 1023;
                        ++stats.chain_modes;
                        open_slot();
                    }
                } else if (t == q) {
                    ++open_count;
                } else {
                    close_slot();
                    put_colour(t);
                    put_chain(x, y);
                    open_slot();
                }
            }
            cur.swap(next);
            std::fill(next.begin(), next.end(), -1);
        }
        close_slot();
    }

    Bytes bytes() const {
        BitWriter w;
        for (const Piece& p : pieces) {
            if (p.slot >= 0)
                put_length_value(w, slots[p.slot]);
            else
                w.put(p.bits, p.n);
        }
        return w.bytes;
    }
};

} // namespace

Bytes p2sf_encode(const std::vector<uint32_t>& colours, int width, int height,
                  const ColourCodingOptions& options, ColourCodingStats* stats) {
    ColourEncoder e(colours, width, height, options);
    e.run();
    if (stats) *stats = e.stats;
    return e.bytes();
}

// ---------------------------------------------------------------------------------------
// Alpha
//
// Greedy longest match over the same dictionary the decoder keeps: after each code, the
// string codes on its path move to the front of the recency list, then the previous code is
// extended by each value of the current string (up to 100 values in all), recycling the
// least recently used code once all 4096 are taken.

Bytes alpha_encode(const std::vector<uint8_t>& alpha) {
    constexpr int kCodes = 4096;
    std::vector<int> parent(kCodes, -1), value(kCodes, 0);
    std::map<std::pair<int, int>, int> child; // (parent, value) -> code
    std::list<int> recent;                    // front: most recently used
    std::vector<std::list<int>::iterator> where(kCodes, recent.end());
    int next_free = 256, width = 1, threshold = 2;
    int previous = -1, previous_length = 0;
    BitWriter w;

    auto to_front = [&](int c) {
        recent.erase(where[c]);
        recent.push_front(c);
        where[c] = recent.begin();
    };

    size_t i = 0;
    while (i < alpha.size()) {
        int code = alpha[i];
        size_t length = 1;
        while (i + length < alpha.size()) {
            auto it = child.find({code, alpha[i + length]});
            if (it == child.end()) break;
            code = it->second;
            ++length;
        }
        while (next_free - 256 >= threshold) {
            ++width;
            threshold *= 2;
        }
        if (code < 256) {
            w.put(0, 1);
            w.put(static_cast<uint64_t>(code), 8);
        } else {
            w.put(1, 1);
            w.put(static_cast<uint64_t>(code - 256), width);
        }
        for (int c = code; c >= 256; c = parent[c]) to_front(c);
        if (previous >= 0) {
            int p = previous;
            for (size_t k = 0; k < length; ++k) {
                if (previous_length + static_cast<int>(k) + 1 > 100) break;
                int v = alpha[i + k];
                auto it = child.find({p, v});
                if (it != child.end()) {
                    p = it->second;
                    continue;
                }
                int nc;
                if (next_free < kCodes) {
                    nc = next_free++;
                } else {
                    nc = recent.back();
                    if (nc == p) break;
                    recent.pop_back();
                    child.erase({parent[nc], value[nc]});
                    // The recycled code starts with no children.
                    child.erase(child.lower_bound({nc, 0}), child.upper_bound({nc, 255}));
                }
                parent[nc] = p;
                value[nc] = v;
                child[{p, v}] = nc;
                if (p >= 256)
                    where[nc] = recent.insert(std::next(where[p]), nc);
                else {
                    recent.push_front(nc);
                    where[nc] = recent.begin();
                }
                p = nc;
            }
        }
        previous = code;
        previous_length = static_cast<int>(length);
        i += length;
    }
    return w.bytes;
}

// ---------------------------------------------------------------------------------------
// Blocks

Bytes alpha_block(const std::vector<uint8_t>& alpha) {
    Bytes out = {0, 0};
    Bytes codes = alpha_encode(alpha);
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}

Bytes p2sf_block(const std::vector<uint32_t>& colours, const std::vector<uint8_t>& alpha, int width,
                 int height, const ColourCodingOptions& options, ColourCodingStats* stats) {
    Bytes out = {0};
    Bytes colour = p2sf_encode(colours, width, height, options, stats);
    out.insert(out.end(), colour.begin(), colour.end());
    Bytes a = alpha_block(alpha);
    out.insert(out.end(), a.begin(), a.end());
    return out;
}

Bytes jpeg_block(const Bytes& jpeg, const std::vector<uint8_t>& alpha) {
    Bytes out = {1};
    uint32_t n = static_cast<uint32_t>(jpeg.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out.insert(out.end(), jpeg.begin(), jpeg.end());
    Bytes a = alpha_block(alpha);
    out.insert(out.end(), a.begin(), a.end());
    return out;
}

Bytes bgra_pixels(const std::vector<uint32_t>& colours, const std::vector<uint8_t>& alpha) {
    Bytes out(colours.size() * 4);
    for (size_t i = 0; i < colours.size(); ++i) {
        out[4 * i] = static_cast<uint8_t>(colours[i]);
        out[4 * i + 1] = static_cast<uint8_t>(colours[i] >> 8);
        out[4 * i + 2] = static_cast<uint8_t>(colours[i] >> 16);
        out[4 * i + 3] = i < alpha.size() ? alpha[i] : 0;
    }
    return out;
}

} // namespace tolven::test
