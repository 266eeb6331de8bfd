// The -lh5- compressor. Index:
//   1. Bits and Huffman codes
//   2. Writing one block (the three code tables, then the symbols)
//   3. Finding matches (hash chains over the 8 KiB window, lazy matching)
#include "save/lh5_encode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>

namespace tolven {

namespace {

constexpr int kWindow = 8192; // -lh5-: 13-bit distances
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
constexpr int kCharSymbols = 256 + kMaxMatch - kMinMatch + 1; // 510
constexpr int kPositionSymbols = 14;
constexpr int kLengthSymbols = 19;
constexpr int kMaxCodeLength = 16;
constexpr size_t kBlockSymbols = 32768;

// Matching effort: candidates looked at per position, and lengths that end the search early
// or are taken without looking one byte further.
constexpr int kMaxChain = 256;
constexpr int kGoodLength = 32;
constexpr int kNiceLength = 256;
constexpr int kLazyLength = 64;

// ---------------------------------------------------------------------------------------
// 1. Bits and Huffman codes

struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t acc = 0;
    int count = 0;
    // Appends the low `n` bits of `v`, most significant first (n <= 16).
    void put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((v >> i) & 1u);
            if (++count == 8) {
                out.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                count = 0;
            }
        }
    }
    void flush() {
        if (count) out.push_back(static_cast<uint8_t>(acc << (8 - count)));
        acc = 0;
        count = 0;
    }
};

// Huffman code lengths of at most kMaxCodeLength for `n` symbols; symbols of frequency 0
// get none. Returns the number of symbols used. When one symbol alone is used its length is
// 0 (the table then names it without bits).
int make_lengths(const uint32_t* freq, int n, uint8_t* len) {
    std::vector<uint32_t> f(freq, freq + n);
    int used = 0;
    for (int i = 0; i < n; ++i) used += f[i] != 0;
    std::fill(len, len + n, 0);
    if (used <= 1) return used;
    for (;;) {
        // Nodes: leaves 0..n-1, inner nodes after; a heap of (weight, node).
        std::vector<uint64_t> weight(f.begin(), f.end());
        std::vector<int> parent(static_cast<size_t>(n), -1);
        using Item = std::pair<uint64_t, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
        for (int i = 0; i < n; ++i)
            if (f[i]) heap.emplace(f[i], i);
        while (heap.size() > 1) {
            Item a = heap.top();
            heap.pop();
            Item b = heap.top();
            heap.pop();
            int node = static_cast<int>(weight.size());
            weight.push_back(a.first + b.first);
            parent.push_back(-1);
            parent[static_cast<size_t>(a.second)] = node;
            parent[static_cast<size_t>(b.second)] = node;
            heap.emplace(a.first + b.first, node);
        }
        // Depths, from the root down (parents are numbered after their children).
        std::vector<int> depth(weight.size(), 0);
        for (int node = static_cast<int>(weight.size()) - 2; node >= 0; --node)
            if (parent[static_cast<size_t>(node)] >= 0)
                depth[static_cast<size_t>(node)] =
                    depth[static_cast<size_t>(parent[static_cast<size_t>(node)])] + 1;
        int longest = 0;
        for (int i = 0; i < n; ++i)
            if (f[i]) longest = std::max(longest, depth[static_cast<size_t>(i)]);
        if (longest <= kMaxCodeLength) {
            for (int i = 0; i < n; ++i)
                len[i] = f[i] ? static_cast<uint8_t>(depth[static_cast<size_t>(i)]) : 0;
            return used;
        }
        // Too deep: flatten the frequencies and build again.
        for (int i = 0; i < n; ++i)
            if (f[i]) f[i] = (f[i] >> 1) | 1;
    }
}

// Canonical codes for the lengths: shorter codes first, symbol order within a length.
void make_codes(const uint8_t* len, int n, uint16_t* code) {
    uint32_t count[kMaxCodeLength + 2] = {};
    for (int i = 0; i < n; ++i) ++count[len[i]];
    count[0] = 0;
    uint32_t next[kMaxCodeLength + 2] = {};
    uint32_t c = 0;
    for (int l = 1; l <= kMaxCodeLength; ++l) {
        c = (c + count[l - 1]) << 1;
        next[l] = c;
    }
    for (int i = 0; i < n; ++i) code[i] = len[i] ? static_cast<uint16_t>(next[len[i]]++) : 0;
}

// ---------------------------------------------------------------------------------------
// 2. Writing one block

struct Symbol {
    uint16_t c; // a literal, or 253 + the match length
    uint16_t p; // the match distance minus one
};

int position_code(uint32_t p) {
    int j = 0;
    while (p) {
        ++j;
        p >>= 1;
    }
    return j;
}

// Lengths of the length-code or position table: a count, 3 bits per length with a unary
// tail from 7 on, and after `special` entries a 2-bit run of zeros (up to entry 6).
void write_pt_len(BitWriter& w, const uint8_t* len, int nn, int nbit, int special) {
    int n = nn;
    while (n > 0 && len[n - 1] == 0) --n;
    w.put(static_cast<uint32_t>(n), nbit);
    int i = 0;
    while (i < n) {
        int k = len[i++];
        if (k <= 6)
            w.put(static_cast<uint32_t>(k), 3);
        else
            w.put((1u << (k - 3)) - 2, k - 3);
        if (i == special) {
            while (i < 6 && len[i] == 0) ++i;
            w.put(static_cast<uint32_t>(i - 3), 2);
        }
    }
}

// Visits the character lengths as the length-code symbols that code them: 0 one zero, 1 a
// run of 3..18 zeros (4 bits), 2 a run of 20.. zeros (9 bits), k + 2 length k.
template <class F> void walk_c_len(const uint8_t* c_len, F&& emit) {
    int n = kCharSymbols;
    while (n > 0 && c_len[n - 1] == 0) --n;
    int i = 0;
    while (i < n) {
        int k = c_len[i++];
        if (k != 0) {
            emit(k + 2, 0, 0);
            continue;
        }
        int run = 1;
        while (i < n && c_len[i] == 0) ++i, ++run;
        if (run <= 2) {
            for (int r = 0; r < run; ++r) emit(0, 0, 0);
        } else if (run <= 18) {
            emit(1, run - 3, 4);
        } else if (run == 19) {
            emit(0, 0, 0);
            emit(1, 15, 4);
        } else {
            emit(2, run - 20, 9);
        }
    }
}

void write_block(BitWriter& w, const std::vector<Symbol>& symbols) {
    uint32_t c_freq[kCharSymbols] = {};
    uint32_t p_freq[kPositionSymbols] = {};
    for (const Symbol& s : symbols) {
        ++c_freq[s.c];
        if (s.c >= 256) ++p_freq[position_code(s.p)];
    }
    uint8_t c_len[kCharSymbols];
    uint16_t c_code[kCharSymbols];
    int c_used = make_lengths(c_freq, kCharSymbols, c_len);
    make_codes(c_len, kCharSymbols, c_code);
    w.put(static_cast<uint32_t>(symbols.size()), 16);
    if (c_used > 1) {
        uint32_t t_freq[kLengthSymbols] = {};
        walk_c_len(c_len, [&](int t, int, int) { ++t_freq[t]; });
        uint8_t t_len[kLengthSymbols];
        uint16_t t_code[kLengthSymbols];
        int t_used = make_lengths(t_freq, kLengthSymbols, t_len);
        make_codes(t_len, kLengthSymbols, t_code);
        if (t_used > 1) {
            write_pt_len(w, t_len, kLengthSymbols, 5, 3);
        } else {
            int only = static_cast<int>(std::max_element(t_freq, t_freq + kLengthSymbols) - t_freq);
            w.put(0, 5);
            w.put(static_cast<uint32_t>(only), 5);
        }
        int n = kCharSymbols;
        while (n > 0 && c_len[n - 1] == 0) --n;
        w.put(static_cast<uint32_t>(n), 9);
        walk_c_len(c_len, [&](int t, int extra, int bits) {
            w.put(t_code[t], t_len[t]);
            if (bits) w.put(static_cast<uint32_t>(extra), bits);
        });
    } else {
        int only = static_cast<int>(std::max_element(c_freq, c_freq + kCharSymbols) - c_freq);
        w.put(0, 5);
        w.put(0, 5);
        w.put(0, 9);
        w.put(static_cast<uint32_t>(only), 9);
    }
    uint8_t p_len[kPositionSymbols];
    uint16_t p_code[kPositionSymbols];
    int p_used = make_lengths(p_freq, kPositionSymbols, p_len);
    make_codes(p_len, kPositionSymbols, p_code);
    if (p_used > 1) {
        write_pt_len(w, p_len, kPositionSymbols, 4, -1);
    } else {
        int only = static_cast<int>(std::max_element(p_freq, p_freq + kPositionSymbols) - p_freq);
        w.put(0, 4);
        w.put(static_cast<uint32_t>(p_used ? only : 0), 4);
    }
    for (const Symbol& s : symbols) {
        w.put(c_code[s.c], c_len[s.c]);
        if (s.c < 256) continue;
        int j = position_code(s.p);
        w.put(p_code[j], p_len[j]);
        if (j > 1) w.put(s.p & ((1u << (j - 1)) - 1), j - 1);
    }
}

// ---------------------------------------------------------------------------------------
// 3. Finding matches

constexpr int kHashBits = 15;

struct Matcher {
    const uint8_t* data;
    size_t n;
    std::vector<int64_t> head = std::vector<int64_t>(size_t{1} << kHashBits, -1);
    std::vector<int64_t> prev = std::vector<int64_t>(kWindow, -1);
    size_t inserted = 0; // positions below this are in the chains

    uint32_t hash(size_t p) const {
        return ((uint32_t(data[p]) << 10) ^ (uint32_t(data[p + 1]) << 5) ^ data[p + 2]) &
               ((1u << kHashBits) - 1);
    }
    // Puts every position below `p` into the chains.
    void insert_below(size_t p) {
        for (; inserted < p; ++inserted) {
            if (inserted + kMinMatch > n) continue;
            uint32_t h = hash(inserted);
            prev[inserted & (kWindow - 1)] = head[h];
            head[h] = static_cast<int64_t>(inserted);
        }
    }
    // The longest earlier match for position p within the window: its length (0 below the
    // minimum) and distance.
    int find(size_t p, uint32_t* dist) const {
        if (p + kMinMatch > n) return 0;
        const int limit = static_cast<int>(std::min<size_t>(kMaxMatch, n - p));
        int best = 0;
        int chain = kMaxChain;
        int64_t cand = head[hash(p)];
        const uint8_t* here = data + p;
        while (cand >= 0 && static_cast<int64_t>(p) - cand <= kWindow && chain-- > 0) {
            const uint8_t* there = data + cand;
            if (there[best] == here[best] && there[0] == here[0] && there[1] == here[1]) {
                int len = 2;
                while (len < limit && there[len] == here[len]) ++len;
                if (len > best) {
                    best = len;
                    *dist = static_cast<uint32_t>(static_cast<int64_t>(p) - cand);
                    if (best >= limit || best >= kNiceLength) break;
                    if (best >= kGoodLength) chain >>= 1;
                }
            }
            int64_t next = prev[static_cast<size_t>(cand) & (kWindow - 1)];
            if (next >= cand) break;
            cand = next;
        }
        return best >= kMinMatch ? best : 0;
    }
};

} // namespace

std::vector<uint8_t> lh5_encode(const uint8_t* data, size_t n) {
    std::vector<uint8_t> out;
    out.reserve(n / 2 + 64);
    BitWriter w{out};
    Matcher m{data, n};
    std::vector<Symbol> block;
    block.reserve(kBlockSymbols);
    auto push = [&](Symbol s) {
        block.push_back(s);
        if (block.size() == kBlockSymbols) {
            write_block(w, block);
            block.clear();
        }
    };
    size_t pos = 0;
    bool have = false;
    int len = 0;
    uint32_t dist = 0;
    while (pos < n) {
        if (!have) {
            m.insert_below(pos);
            len = m.find(pos, &dist);
        }
        have = false;
        if (len == 0) {
            push({data[pos], 0});
            ++pos;
            continue;
        }
        if (len < kLazyLength && pos + 1 < n) {
            m.insert_below(pos + 1);
            uint32_t next_dist = 0;
            int next = m.find(pos + 1, &next_dist);
            if (next > len) {
                push({data[pos], 0});
                ++pos;
                len = next;
                dist = next_dist;
                have = true;
                continue;
            }
        }
        push({static_cast<uint16_t>(253 + len), static_cast<uint16_t>(dist - 1)});
        pos += static_cast<size_t>(len);
    }
    if (!block.empty()) write_block(w, block);
    w.flush();
    return out;
}

} // namespace tolven
