#include "model/lzh/dynamic_huffman.h"

namespace tolven::lzh {

namespace {

constexpr uint16_t kMaxFreq = 0x8000;

// Halves the frequencies of the leaves in [start, end) and rebuilds that tree from them.
void reconst(DynamicHuffman& h, int start, int end) {
    int i, j, k, l, b = 0;
    unsigned f, g;
    for (i = j = start; i < end; ++i) {
        if ((k = h.child[i]) < 0) {
            h.freq[j] = static_cast<uint16_t>((h.freq[i] + 1) / 2);
            h.child[j] = static_cast<int16_t>(k);
            ++j;
        }
        if (h.edge[b = h.block[i]] == i) h.stock[--h.avail] = static_cast<int16_t>(b);
    }
    --j;
    i = end - 1;
    l = end - 2;
    while (i >= start) {
        while (i >= l) {
            h.freq[i] = h.freq[j];
            h.child[i] = h.child[j];
            --i;
            --j;
        }
        f = static_cast<unsigned>(h.freq[l]) + h.freq[l + 1];
        for (k = start; f < h.freq[k]; ++k) {
        }
        while (j >= k) {
            h.freq[i] = h.freq[j];
            h.child[i] = h.child[j];
            --i;
            --j;
        }
        h.freq[i] = static_cast<uint16_t>(f);
        h.child[i] = static_cast<int16_t>(l + 1);
        --i;
        l -= 2;
    }
    f = 0;
    for (i = start; i < end; ++i) {
        if ((j = h.child[i]) < 0)
            h.leaf_node[~j] = static_cast<int16_t>(i);
        else
            h.parent[j] = h.parent[j - 1] = static_cast<int16_t>(i);
        if ((g = h.freq[i]) == f) {
            h.block[i] = static_cast<int16_t>(b);
        } else {
            b = h.block[i] = h.stock[h.avail++];
            h.edge[b] = static_cast<int16_t>(i);
            f = g;
        }
    }
}

// Increments node p's frequency, first swapping it with the leader of its block; returns the
// parent of the node that was incremented.
int swap_inc(DynamicHuffman& h, int p) {
    int b = h.block[p];
    int q = h.edge[b];
    if (q != p) { // swap with the leader
        int r = h.child[p];
        int s = h.child[q];
        h.child[p] = static_cast<int16_t>(s);
        h.child[q] = static_cast<int16_t>(r);
        if (r >= 0)
            h.parent[r] = h.parent[r - 1] = static_cast<int16_t>(q);
        else
            h.leaf_node[~r] = static_cast<int16_t>(q);
        if (s >= 0)
            h.parent[s] = h.parent[s - 1] = static_cast<int16_t>(p);
        else
            h.leaf_node[~s] = static_cast<int16_t>(p);
        p = q;
    } else if (b != h.block[p + 1]) {
        if (++h.freq[p] == h.freq[p - 1]) {
            h.stock[--h.avail] = static_cast<int16_t>(b); // the block disappears
            h.block[p] = h.block[p - 1];
        }
        return h.parent[p];
    }
    ++h.edge[b];
    if (++h.freq[p] == h.freq[p - 1]) {
        h.block[p] = h.block[p - 1];
    } else {
        int nb = h.block[p] = h.stock[h.avail++];
        h.edge[nb] = static_cast<int16_t>(p);
    }
    return h.parent[p];
}

void make_new_node(DynamicHuffman& h, int p) {
    int r = h.most_p + 1;
    int q = r + 1;
    h.child[r] = h.child[h.most_p];
    h.leaf_node[~h.child[r]] = static_cast<int16_t>(r);
    h.child[q] = static_cast<int16_t>(~(p + kDynChars));
    h.child[h.most_p] = static_cast<int16_t>(q);
    h.freq[r] = h.freq[h.most_p];
    h.freq[q] = 0;
    h.block[r] = h.block[h.most_p];
    if (h.most_p == kDynRootP) {
        h.freq[kDynRootP] = 0xFFFF;
        ++h.edge[h.block[kDynRootP]];
    }
    h.parent[r] = h.parent[q] = static_cast<int16_t>(h.most_p);
    int nb = h.block[q] = h.stock[h.avail++];
    h.edge[nb] = static_cast<int16_t>(q);
    h.leaf_node[p + kDynChars] = static_cast<int16_t>(q);
    h.most_p = q;
    dyn_update_p(h, p);
}

} // namespace

void dyn_start_chars(DynamicHuffman& h, int n_max, int max_match) {
    h.n_max = n_max;
    h.extra_symbol = n_max >= 256 + max_match - 3 + 1 ? 512 : n_max - 1;
    for (int i = 0; i < kDynTree; ++i) {
        h.stock[i] = static_cast<int16_t>(i);
        h.block[i] = 0;
        h.child[i] = 0;
        h.parent[i] = 0;
        h.edge[i] = 0;
        h.freq[i] = 0;
    }
    for (int i = 0; i < kDynTree / 2; ++i) h.leaf_node[i] = 0;
    int i, j;
    for (i = 0, j = n_max * 2 - 2; i < n_max; ++i, --j) {
        h.freq[j] = 1;
        h.child[j] = static_cast<int16_t>(~i);
        h.leaf_node[i] = static_cast<int16_t>(j);
        h.block[j] = 1;
    }
    h.avail = 2;
    h.edge[1] = static_cast<int16_t>(n_max - 1);
    i = n_max * 2 - 2;
    while (j >= 0) {
        unsigned f = h.freq[j] = static_cast<uint16_t>(h.freq[i] + h.freq[i - 1]);
        h.child[j] = static_cast<int16_t>(i);
        h.parent[i] = h.parent[i - 1] = static_cast<int16_t>(j);
        if (f == h.freq[j + 1]) {
            h.block[j] = h.block[j + 1];
        } else {
            h.block[j] = h.stock[h.avail++];
        }
        h.edge[h.block[j]] = static_cast<int16_t>(j);
        i -= 2;
        --j;
    }
}

void dyn_start_positions(DynamicHuffman& h, int dict_bits) {
    h.freq[kDynRootP] = 1;
    h.child[kDynRootP] = static_cast<int16_t>(~kDynChars);
    h.leaf_node[kDynChars] = static_cast<int16_t>(kDynRootP);
    int nb = h.block[kDynRootP] = h.stock[h.avail++];
    h.edge[nb] = static_cast<int16_t>(kDynRootP);
    h.most_p = kDynRootP;
    h.total_p = 0;
    h.dict_size = 1u << dict_bits;
    h.next_count = 64;
}

void dyn_update_c(DynamicHuffman& h, int c) {
    if (h.freq[kDynRootC] == kMaxFreq) reconst(h, 0, h.n_max * 2 - 1);
    ++h.freq[kDynRootC];
    int q = h.leaf_node[c];
    do {
        q = swap_inc(h, q);
    } while (q != kDynRootC);
}

void dyn_update_p(DynamicHuffman& h, int p) {
    if (h.total_p == kMaxFreq) {
        reconst(h, kDynRootP, h.most_p + 1);
        h.total_p = h.freq[kDynRootP];
        h.freq[kDynRootP] = 0xFFFF;
    }
    int q = h.leaf_node[p + kDynChars];
    while (q != kDynRootP) q = swap_inc(h, q);
    ++h.total_p;
}

void dyn_grow_positions(DynamicHuffman& h, uint64_t decoded) {
    while (decoded > h.next_count) {
        make_new_node(h, static_cast<int>(h.next_count / 64));
        h.next_count += 64;
        if (h.next_count >= h.dict_size) h.next_count = 0xFFFFFFFFu;
    }
}

int dyn_decode_c(DynamicHuffman& h, BitReader& b) {
    int c = h.child[kDynRootC];
    do {
        c = h.child[c - static_cast<int>(bits_get(b, 1))];
    } while (c > 0);
    c = ~c;
    dyn_update_c(h, c);
    if (c == h.extra_symbol) c += static_cast<int>(bits_get(b, 8));
    return c;
}

unsigned dyn_decode_p(DynamicHuffman& h, BitReader& b, uint64_t decoded) {
    dyn_grow_positions(h, decoded);
    int c = h.child[kDynRootP];
    while (c > 0) c = h.child[c - static_cast<int>(bits_get(b, 1))];
    c = ~c - kDynChars;
    dyn_update_p(h, c);
    return (static_cast<unsigned>(c) << 6) + bits_get(b, 6);
}

int dyn_code_of(const DynamicHuffman& h, int node, int root, uint64_t* bits) {
    uint64_t v = 0;
    int n = 0;
    while (node != root && n < 64) {
        v |= static_cast<uint64_t>(node & 1) << n;
        ++n;
        node = h.parent[node];
    }
    *bits = v;
    return n;
}

} // namespace tolven::lzh
