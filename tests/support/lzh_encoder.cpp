#include "lzh_encoder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

#include "model/lzh/dynamic_huffman.h"
#include "model/lzh/larc.h"

namespace tolven::test {

namespace {

// ---------------------------------------------------------------------------------------
// Bits, most significant first.

struct BitWriter {
    Bytes out;
    uint32_t acc = 0;
    int n = 0;
    void put(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            acc = (acc << 1) | ((bits >> i) & 1);
            if (++n == 8) {
                out.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                n = 0;
            }
        }
    }
    Bytes finish() {
        if (n) put(0, 8 - n);
        return out;
    }
};

// ---------------------------------------------------------------------------------------
// Matching over the dictionary's initial contents followed by the data.

struct Token {
    uint32_t literal_or_length; // literal byte, or match length when is_match
    uint32_t back = 0;          // distance back from the output place (1 = previous byte)
    bool is_match = false;
};

struct Params {
    uint32_t dict_size;
    uint32_t min_match;
    uint32_t max_match;
    bool initial;          // may reach into the initial dictionary
    const uint8_t* preset; // initial dictionary (dict_size bytes) or none for spaces
    std::function<bool(uint32_t pos, uint32_t back)> allowed; // extra limits on `back`
};

std::vector<Token> parse(const Bytes& data, const Params& p) {
    const uint32_t d = p.dict_size;
    std::vector<uint8_t> v(d + data.size());
    if (p.preset)
        std::memcpy(v.data(), p.preset, d);
    else
        std::memset(v.data(), ' ', d);
    std::copy(data.begin(), data.end(), v.begin() + d);
    const uint32_t total = static_cast<uint32_t>(v.size());
    constexpr uint32_t kHashSize = 1 << 15;
    std::vector<int64_t> head(kHashSize, -1);
    std::vector<int64_t> prev(total, -1);
    auto hash = [&](uint32_t i) {
        return ((v[i] << 10) ^ (v[i + 1] << 5) ^ v[i + 2]) & (kHashSize - 1);
    };
    auto insert = [&](uint32_t i) {
        if (i + 2 >= total) return;
        uint32_t h = hash(i);
        prev[i] = head[h];
        head[h] = i;
    };
    // The initial dictionary is searchable only where allowed; insert its last part.
    uint32_t start = d;
    if (p.initial)
        for (uint32_t i = 0; i < d; ++i) insert(i);
    std::vector<Token> tokens;
    uint32_t i = start;
    while (i < total) {
        uint32_t out = i - d;
        uint32_t best_len = 0, best_back = 0;
        if (i + 2 < total) {
            int chain = 0;
            for (int64_t c = head[hash(i)]; c >= 0 && chain < 96; c = prev[c], ++chain) {
                uint32_t back = i - static_cast<uint32_t>(c);
                if (back > d - 1 || back == 0) break;
                if (!p.initial && back > out) break;
                if (p.allowed && !p.allowed(out, back)) continue;
                uint32_t len = 0;
                uint32_t limit = std::min<uint32_t>(p.max_match, total - i);
                while (len < limit && v[c + len] == v[i + len]) ++len;
                if (len > best_len) {
                    best_len = len;
                    best_back = back;
                    if (len == limit) break;
                }
            }
        }
        // Short matches from the rarely useful 2-byte minimum of -lzs- are found here too.
        if (best_len < p.min_match && p.min_match == 2 && i + 1 < total) {
            for (uint32_t back = 1; back <= std::min<uint32_t>(64, p.initial ? d - 1 : out); ++back)
                if (v[i - back] == v[i] && v[i - back + 1] == v[i + 1]) {
                    best_len = 2;
                    best_back = back;
                    break;
                }
        }
        if (best_len >= p.min_match) {
            tokens.push_back({best_len, best_back, true});
            for (uint32_t k = 0; k < best_len; ++k) insert(i + k);
            i += best_len;
        } else {
            tokens.push_back({v[i], 0, false});
            insert(i);
            ++i;
        }
    }
    return tokens;
}

// ---------------------------------------------------------------------------------------
// Canonical Huffman codes with a length limit.

std::vector<uint8_t> code_lengths(const std::vector<uint32_t>& freq, int limit) {
    size_t n = freq.size();
    std::vector<uint8_t> len(n, 0);
    std::vector<uint64_t> f(freq.begin(), freq.end());
    for (;;) {
        using Node = std::pair<uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<Node>> q;
        std::vector<int> parent;
        int leaves = 0;
        for (size_t s = 0; s < n; ++s)
            if (f[s]) {
                parent.push_back(-1);
                q.push({f[s], static_cast<int>(parent.size() - 1)});
                ++leaves;
            }
        if (leaves == 0) return len;
        if (leaves == 1) {
            for (size_t s = 0; s < n; ++s)
                if (f[s]) len[s] = 1;
            return len;
        }
        while (q.size() > 1) {
            Node a = q.top();
            q.pop();
            Node b = q.top();
            q.pop();
            parent.push_back(-1);
            int id = static_cast<int>(parent.size() - 1);
            parent[a.second] = id;
            parent[b.second] = id;
            q.push({a.first + b.first, id});
        }
        int leaf = 0;
        int longest = 0;
        for (size_t s = 0; s < n; ++s) {
            if (!f[s]) continue;
            int depth = 0;
            for (int k = leaf; parent[k] >= 0; k = parent[k]) ++depth;
            len[s] = static_cast<uint8_t>(depth);
            longest = std::max(longest, depth);
            ++leaf;
        }
        if (longest <= limit) return len;
        for (auto& x : f)
            if (x) x = (x + 1) / 2;
    }
}

std::vector<uint32_t> canonical_codes(const std::vector<uint8_t>& len) {
    std::vector<uint32_t> code(len.size(), 0);
    uint32_t next = 0;
    for (int l = 1; l <= 16; ++l) {
        for (size_t s = 0; s < len.size(); ++s)
            if (len[s] == l) code[s] = next++;
        next <<= 1;
    }
    return code;
}

int used_symbols(const std::vector<uint32_t>& freq, int* only) {
    int used = 0;
    for (size_t s = 0; s < freq.size(); ++s)
        if (freq[s]) {
            ++used;
            *only = static_cast<int>(s);
        }
    return used;
}

// ---------------------------------------------------------------------------------------
// -lh4- .. -lh7-

int bit_length(uint32_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

void write_pt_len(BitWriter& w, const std::vector<uint8_t>& len, int nbit, int special) {
    int n = static_cast<int>(len.size());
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

Bytes encode_block_static(const std::vector<Token>& tokens, int np, int pbit, int block_symbols) {
    BitWriter w;
    size_t at = 0;
    while (at < tokens.size()) {
        size_t end = std::min(tokens.size(), at + static_cast<size_t>(block_symbols));
        std::vector<uint32_t> cf(510, 0), pf(static_cast<size_t>(np), 0);
        auto psym = [](uint32_t dist) { return dist == 0 ? 0 : bit_length(dist); };
        for (size_t t = at; t < end; ++t) {
            const Token& k = tokens[t];
            if (!k.is_match)
                ++cf[k.literal_or_length];
            else {
                ++cf[k.literal_or_length + 253];
                ++pf[static_cast<size_t>(psym(k.back - 1))];
            }
        }
        w.put(static_cast<uint32_t>(end - at), 16);
        int only = 0;
        std::vector<uint8_t> clen(510, 0);
        std::vector<uint32_t> ccode;
        bool c_single = used_symbols(cf, &only) == 1;
        if (c_single) {
            // One symbol: an empty length-code table and the symbol itself.
            w.put(0, 5);
            w.put(0, 5);
            w.put(0, 9);
            w.put(static_cast<uint32_t>(only), 9);
            ccode.assign(510, 0);
        } else {
            clen = code_lengths(cf, 16);
            ccode = canonical_codes(clen);
            int n = 510;
            while (n > 0 && clen[n - 1] == 0) --n;
            // Length codes for the character lengths, with runs of zeros.
            std::vector<uint32_t> tf(19, 0);
            for (int i = 0; i < n;) {
                if (clen[i] == 0) {
                    int run = 0;
                    while (i < n && clen[i] == 0) ++i, ++run;
                    if (run <= 2)
                        tf[0] += run;
                    else if (run <= 18)
                        ++tf[1];
                    else if (run == 19)
                        ++tf[0], ++tf[1];
                    else
                        ++tf[2];
                } else {
                    ++tf[clen[i++] + 2];
                }
            }
            int tonly = 0;
            std::vector<uint8_t> tlen(19, 0);
            std::vector<uint32_t> tcode(19, 0);
            if (used_symbols(tf, &tonly) == 1) {
                w.put(0, 5);
                w.put(static_cast<uint32_t>(tonly), 5);
            } else {
                tlen = code_lengths(tf, 16);
                tcode = canonical_codes(tlen);
                write_pt_len(w, tlen, 5, 3);
            }
            auto put_t = [&](int s) { w.put(tcode[s], tlen[s]); };
            w.put(static_cast<uint32_t>(n), 9);
            for (int i = 0; i < n;) {
                if (clen[i] == 0) {
                    int run = 0;
                    while (i < n && clen[i] == 0) ++i, ++run;
                    if (run <= 2) {
                        for (int r = 0; r < run; ++r) put_t(0);
                    } else if (run <= 18) {
                        put_t(1);
                        w.put(static_cast<uint32_t>(run - 3), 4);
                    } else if (run == 19) {
                        put_t(0);
                        put_t(1);
                        w.put(15, 4);
                    } else {
                        put_t(2);
                        w.put(static_cast<uint32_t>(run - 20), 9);
                    }
                } else {
                    put_t(clen[i++] + 2);
                }
            }
        }
        std::vector<uint8_t> plen(static_cast<size_t>(np), 0);
        std::vector<uint32_t> pcode(static_cast<size_t>(np), 0);
        int ponly = 0;
        int pused = used_symbols(pf, &ponly);
        if (pused <= 1) {
            w.put(0, pbit);
            w.put(static_cast<uint32_t>(ponly), pbit);
        } else {
            plen = code_lengths(pf, 16);
            pcode = canonical_codes(plen);
            write_pt_len(w, plen, pbit, -1);
        }
        for (size_t t = at; t < end; ++t) {
            const Token& k = tokens[t];
            uint32_t c = k.is_match ? k.literal_or_length + 253 : k.literal_or_length;
            if (!c_single) w.put(ccode[c], clen[c]);
            if (!k.is_match) continue;
            uint32_t dist = k.back - 1;
            int j = psym(dist);
            if (pused > 1) w.put(pcode[static_cast<size_t>(j)], plen[static_cast<size_t>(j)]);
            if (j > 1) w.put(dist - (1u << (j - 1)), j - 1);
        }
        at = end;
    }
    return w.finish();
}

// ---------------------------------------------------------------------------------------
// -lh3-

std::vector<uint8_t> fixed_lengths(int which, int n) {
    const int tables[2][10] = {{3, 1, 4, 12, 24, 48, -1}, {2, 1, 1, 3, 6, 13, 31, 78, -1}};
    const int* t = tables[which];
    int j = *t++;
    std::vector<uint8_t> len(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        while (*t == i) ++j, ++t;
        len[static_cast<size_t>(i)] = static_cast<uint8_t>(j);
    }
    return len;
}

Bytes encode_lh3(const std::vector<Token>& tokens, int block_symbols) {
    BitWriter w;
    size_t at = 0;
    int block = 0;
    while (at < tokens.size()) {
        size_t end = std::min(tokens.size(), at + static_cast<size_t>(block_symbols));
        std::vector<uint32_t> cf(286, 0), pf(128, 0);
        for (size_t t = at; t < end; ++t) {
            const Token& k = tokens[t];
            if (!k.is_match)
                ++cf[k.literal_or_length];
            else {
                ++cf[std::min<uint32_t>(k.literal_or_length + 253, 285)];
                ++pf[(k.back - 1) >> 6];
            }
        }
        w.put(static_cast<uint32_t>(end - at), 16);
        int only = 0;
        std::vector<uint8_t> clen(286, 0);
        std::vector<uint32_t> ccode(286, 0);
        bool c_single = used_symbols(cf, &only) == 1;
        if (c_single) {
            for (int i = 0; i < 3; ++i) w.put(0x10, 5); // three lengths of 1
            w.put(static_cast<uint32_t>(only), 9);
        } else {
            clen = code_lengths(cf, 16);
            ccode = canonical_codes(clen);
            for (int i = 0; i < 286; ++i) {
                if (clen[i])
                    w.put(0x10u | (clen[i] - 1u), 5);
                else
                    w.put(0, 1);
            }
        }
        // Alternate the fixed position table and a sent one; a lone position is sent alone.
        std::vector<uint8_t> plen;
        int ponly = 0;
        int pused = used_symbols(pf, &ponly);
        bool p_single = false;
        if (block % 2 == 1) {
            w.put(0, 1);
            plen = fixed_lengths(1, 128);
        } else if (pused <= 1) {
            w.put(1, 1);
            for (int i = 0; i < 3; ++i) w.put(1, 4);
            w.put(static_cast<uint32_t>(ponly), 7);
            p_single = true;
            plen.assign(128, 0);
        } else {
            w.put(1, 1);
            plen = code_lengths(pf, 15);
            for (int i = 0; i < 128; ++i) w.put(plen[static_cast<size_t>(i)], 4);
        }
        std::vector<uint32_t> pcode = canonical_codes(plen);
        for (size_t t = at; t < end; ++t) {
            const Token& k = tokens[t];
            uint32_t c = k.is_match ? k.literal_or_length + 253 : k.literal_or_length;
            uint32_t sym = std::min<uint32_t>(c, 285);
            if (!c_single) w.put(ccode[sym], clen[sym]);
            if (sym == 285) w.put(c - 285, 8);
            if (!k.is_match) continue;
            uint32_t dist = k.back - 1;
            if (!p_single) w.put(pcode[dist >> 6], plen[dist >> 6]);
            w.put(dist & 63, 6);
        }
        at = end;
        ++block;
    }
    return w.finish();
}

// ---------------------------------------------------------------------------------------
// -lh1- and -lh2-: the adaptive trees are the decoder's own, so both sides update alike.

void put_dyn(BitWriter& w, const lzh::DynamicHuffman& h, int node, int root) {
    uint64_t bits = 0;
    int n = lzh::dyn_code_of(h, node, root, &bits);
    for (int i = n - 1; i >= 0; --i) w.put(static_cast<uint32_t>((bits >> i) & 1), 1);
}

Bytes encode_dynamic(const std::vector<Token>& tokens, bool lh2) {
    BitWriter w;
    auto h = std::make_unique<lzh::DynamicHuffman>();
    lzh::dyn_start_chars(*h, lh2 ? 286 : 314, lh2 ? 256 : 60);
    if (lh2) lzh::dyn_start_positions(*h, 13);
    std::vector<uint8_t> fixed = fixed_lengths(0, 64);
    std::vector<uint32_t> fixed_code = canonical_codes(fixed);
    uint64_t decoded = 0;
    for (const Token& k : tokens) {
        uint32_t c = k.is_match ? k.literal_or_length + 253 : k.literal_or_length;
        int leaf = static_cast<int>(std::min<uint32_t>(c, static_cast<uint32_t>(h->extra_symbol)));
        put_dyn(w, *h, h->leaf_node[leaf], lzh::kDynRootC);
        lzh::dyn_update_c(*h, leaf);
        if (leaf == h->extra_symbol) w.put(c - static_cast<uint32_t>(leaf), 8);
        if (k.is_match) {
            uint32_t dist = k.back - 1;
            if (lh2) {
                lzh::dyn_grow_positions(*h, decoded);
                int p = static_cast<int>(dist >> 6);
                put_dyn(w, *h, h->leaf_node[p + lzh::kDynChars], lzh::kDynRootP);
                lzh::dyn_update_p(*h, p);
            } else {
                w.put(fixed_code[dist >> 6], fixed[dist >> 6]);
            }
            w.put(dist & 63, 6);
            decoded += k.literal_or_length;
        } else {
            ++decoded;
        }
    }
    return w.finish();
}

// ---------------------------------------------------------------------------------------
// -lzs- and -lz5-

Bytes encode_lzs(const std::vector<Token>& tokens) {
    BitWriter w;
    uint32_t out = 0;
    for (const Token& k : tokens) {
        if (!k.is_match) {
            w.put(1, 1);
            w.put(k.literal_or_length, 8);
            ++out;
            continue;
        }
        uint32_t src = (out - k.back) & 0x7FF;
        w.put(0, 1);
        w.put((src - 17) & 0x7FF, 11);
        w.put(k.literal_or_length - 2, 4);
        out += k.literal_or_length;
    }
    return w.finish();
}

Bytes encode_lz5(const std::vector<Token>& tokens) {
    Bytes out;
    uint32_t place = 0;
    for (size_t at = 0; at < tokens.size(); at += 8) {
        size_t flag_at = out.size();
        out.push_back(0);
        uint8_t flags = 0;
        for (size_t i = 0; i < 8 && at + i < tokens.size(); ++i) {
            const Token& k = tokens[at + i];
            if (!k.is_match) {
                flags |= static_cast<uint8_t>(1u << i);
                out.push_back(static_cast<uint8_t>(k.literal_or_length));
                ++place;
                continue;
            }
            uint32_t p = (((place - k.back) & 0xFFF) - 18) & 0xFFF;
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(((p >> 8) << 4) | (k.literal_or_length - 3)));
            place += k.literal_or_length;
        }
        out[flag_at] = flags;
    }
    return out;
}

} // namespace

Bytes lzh_encode(const std::string& method, const Bytes& data, const LzhEncodeOptions& opt) {
    auto max_or = [&](uint32_t own) {
        return opt.max_match > 0 ? std::min<uint32_t>(own, static_cast<uint32_t>(opt.max_match))
                                 : own;
    };
    struct Static {
        const char* id;
        uint32_t dict;
        int np, pbit;
    };
    const Static statics[] = {{"-lh4-", 4096, 14, 4},
                              {"-lh5-", 8192, 14, 4},
                              {"-lh6-", 32768, 16, 5},
                              {"-lh7-", 65536, 17, 5}};
    for (const Static& s : statics) {
        if (method != s.id) continue;
        Params p{s.dict, 3, max_or(256), opt.use_initial_dictionary, nullptr, {}};
        return encode_block_static(parse(data, p), s.np, s.pbit, opt.block_symbols);
    }
    if (method == "-lh3-") {
        Params p{8192, 3, max_or(256), opt.use_initial_dictionary, nullptr, {}};
        return encode_lh3(parse(data, p), opt.block_symbols);
    }
    if (method == "-lh1-") {
        Params p{4096, 3, max_or(60), opt.use_initial_dictionary, nullptr, {}};
        return encode_dynamic(parse(data, p), false);
    }
    if (method == "-lh2-") {
        // The position tree holds symbol s only after 64 * s bytes: no reach into the
        // initial dictionary and only distances whose symbol exists already.
        Params p{8192, 3, max_or(256), false, nullptr, [](uint32_t out, uint32_t back) {
                     uint32_t have = out > 64 ? (out - 1) / 64 : 0;
                     return ((back - 1) >> 6) <= have;
                 }};
        return encode_dynamic(parse(data, p), true);
    }
    if (method == "-lzs-") {
        Params p{2048, 2, max_or(17), opt.use_initial_dictionary, nullptr, {}};
        return encode_lzs(parse(data, p));
    }
    if (method == "-lz5-") {
        uint8_t preset[4096];
        lzh::lz5_preset(preset);
        Params p{4096, 3, max_or(18), opt.use_initial_dictionary, preset, {}};
        return encode_lz5(parse(data, p));
    }
    return data; // -lh0-, -lz4- and unknown methods are stored
}

Bytes lzh_sample_data(size_t size, uint32_t seed) {
    static const char* const kWords[] = {
        "#1.99 ",      "body.cel ",       "*0 :0 1 2 3 4 5 6 7 8 9\n", "; comment ",
        "%doll.kcf\n", "$2 0,0 10,20 * ", ";@EventHandler\n",          "KiSS "};
    Bytes out;
    out.reserve(size);
    uint32_t x = seed * 2654435761u + 1;
    auto next = [&]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    while (out.size() < size) {
        uint32_t r = next() % 10;
        if (r < 4) {
            const char* w = kWords[next() % 8];
            out.insert(out.end(), w, w + std::strlen(w));
        } else if (r < 6) {
            uint8_t b = static_cast<uint8_t>(next());
            size_t run = 3 + next() % 300;
            out.insert(out.end(), run, b);
        } else if (r < 8) {
            size_t n = 1 + next() % 40;
            for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(next()));
        } else if (out.size() > 10) {
            // A copy of something far back, to use long distances.
            size_t back = 1 + next() % std::min<size_t>(out.size(), 70000);
            size_t n = 3 + next() % 200;
            size_t from = out.size() - back;
            for (size_t i = 0; i < n; ++i) {
                uint8_t b = out[from + i];
                out.push_back(b);
            }
        }
    }
    out.resize(size);
    return out;
}

} // namespace tolven::test
