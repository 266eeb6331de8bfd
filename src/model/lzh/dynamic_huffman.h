// Adaptive Huffman coding of "-lh1-" and "-lh2-": a character/length tree whose shape follows
// the symbol frequencies as they are decoded, and for "-lh2-" a position tree that gains a
// symbol every 64 decoded bytes. Encoder and decoder update the trees identically, so the
// update rules are part of the format.
//
// FIXME: the trees follow LHa for UNIX's dynamic Huffman routine. jLHA's "-lh2-" decoder keeps
// the position tree's root weight differently and parts ways with it a few hundred bytes into
// a stream (its "-lh1-" agrees); no archive written by the LHA release that made "-lh2-" was at
// hand to settle which reading is right.
#pragma once

#include <cstdint>

#include "model/lzh/bits.h"

namespace tolven::lzh {

inline constexpr int kDynChars = 314;              // the largest character alphabet (-lh1-)
inline constexpr int kDynCharTree = kDynChars * 2; // nodes of the character tree
inline constexpr int kDynPositionTree = 128 * 2;
inline constexpr int kDynTree = kDynCharTree + kDynPositionTree;
inline constexpr int kDynRootC = 0;
inline constexpr int kDynRootP = kDynCharTree;

// Nodes are numbered so that a node's two children sit at child[n] (bit 0) and child[n] - 1
// (bit 1); a negative child is ~leaf. Nodes of equal frequency form blocks whose highest-
// ordered member ("edge") is the one swapped forward on an increment.
struct DynamicHuffman {
    int16_t child[kDynTree];
    int16_t parent[kDynTree];
    int16_t block[kDynTree];
    int16_t edge[kDynTree];
    int16_t stock[kDynTree];
    int16_t leaf_node[kDynTree / 2];
    uint16_t freq[kDynTree];
    int avail = 0;
    int n_max = 314;        // character symbols: 314 (-lh1-) or 286 (-lh2-)
    int extra_symbol = 512; // the symbol followed by 8 raw bits, 512 for none
    // Position tree (-lh2-)
    uint16_t total_p = 0;
    int most_p = 0;
    uint32_t dict_size = 0;
    uint32_t next_count = 0;
};

// Starts the character tree for `n_max` symbols with longest match `max_match`. Cannot fail.
void dyn_start_chars(DynamicHuffman& h, int n_max, int max_match);

// Starts the growing position tree for a dictionary of 2^dict_bits bytes (-lh2-).
void dyn_start_positions(DynamicHuffman& h, int dict_bits);

// Counts one more occurrence of character symbol c (rebuilding the tree at the limit).
void dyn_update_c(DynamicHuffman& h, int c);

// Counts one more occurrence of position symbol p.
void dyn_update_p(DynamicHuffman& h, int p);

// Adds the position symbols due once `decoded` bytes have been produced (-lh2-).
void dyn_grow_positions(DynamicHuffman& h, uint64_t decoded);

// Decodes a character/length symbol (extra bits added) and updates the tree.
int dyn_decode_c(DynamicHuffman& h, BitReader& b);

// Decodes a "-lh2-" position (distance minus one) and updates the tree; `decoded` is the
// number of bytes produced so far.
unsigned dyn_decode_p(DynamicHuffman& h, BitReader& b, uint64_t decoded);

// The code of character symbol c (before its update) as bits, first bit highest, and its
// length; for tests' encoders. Returns the length (at most 64 bits are kept).
int dyn_code_of(const DynamicHuffman& h, int node_of_leaf, int root, uint64_t* bits);

} // namespace tolven::lzh
