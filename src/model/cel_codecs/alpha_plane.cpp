#include "model/cel_codecs/alpha_plane.h"

#include <memory>
#include <new>

#include "model/cel_codecs/picture_cel_bits.h"

namespace tolven {

namespace {

constexpr int kCodes = 4096;
constexpr int kFirstString = 256;
constexpr int kMaxString = 100;
constexpr uint16_t kNone = 0xFFFF;

// The dictionary: the tree of strings (parent, value, child and sibling links), the recency
// list of string codes (head = most recently used), the next free code and the code width.
struct AlphaDictionary {
    uint16_t parent[kCodes];
    uint8_t value[kCodes];
    uint16_t first_child[kCodes];
    uint16_t sibling_next[kCodes];
    uint16_t sibling_prev[kCodes];
    uint16_t recent_prev[kCodes]; // towards the head
    uint16_t recent_next[kCodes]; // towards the tail
    uint16_t head = kNone;
    uint16_t tail = kNone;
    int next_free = kFirstString;
    int width = 1;        // B
    int threshold = 2;    // T
    int previous = kNone; // P
    int previous_length = 0;
    uint32_t creations = 0; // codes made so far (each one can change strings and the list)
};

void recent_unlink(AlphaDictionary& d, uint16_t c) {
    uint16_t p = d.recent_prev[c], n = d.recent_next[c];
    if (p != kNone)
        d.recent_next[p] = n;
    else
        d.head = n;
    if (n != kNone)
        d.recent_prev[n] = p;
    else
        d.tail = p;
}

void recent_push_head(AlphaDictionary& d, uint16_t c) {
    d.recent_prev[c] = kNone;
    d.recent_next[c] = d.head;
    if (d.head != kNone)
        d.recent_prev[d.head] = c;
    else
        d.tail = c;
    d.head = c;
}

void recent_insert_after(AlphaDictionary& d, uint16_t after, uint16_t c) {
    uint16_t n = d.recent_next[after];
    d.recent_prev[c] = after;
    d.recent_next[c] = n;
    d.recent_next[after] = c;
    if (n != kNone)
        d.recent_prev[n] = c;
    else
        d.tail = c;
}

void child_unlink(AlphaDictionary& d, uint16_t c) {
    uint16_t p = d.sibling_prev[c], n = d.sibling_next[c];
    if (p != kNone)
        d.sibling_next[p] = n;
    else
        d.first_child[d.parent[c]] = n;
    if (n != kNone) d.sibling_prev[n] = p;
}

uint16_t child_find(const AlphaDictionary& d, int parent, uint8_t v) {
    for (uint16_t c = d.first_child[parent]; c != kNone; c = d.sibling_next[c])
        if (d.value[c] == v) return c;
    return kNone;
}

// Moves the string codes of a walk (path[0] = the code read, path[n - 1] = the one next to
// the single value) to the head one after the other, in walk order. Cannot fail.
void move_path_to_head(AlphaDictionary& d, const uint16_t* path, int n) {
    uint16_t first = path[n - 1], last = path[0];
    uint16_t at = first;
    bool run = true;
    for (int i = n - 2; i >= 0 && run; --i) {
        at = d.recent_next[at];
        run = at == path[i];
    }
    if (!run) {
        for (int i = 0; i < n; ++i) {
            if (d.head == path[i]) continue;
            recent_unlink(d, path[i]);
            recent_push_head(d, path[i]);
        }
        return;
    }
    uint16_t before = d.recent_prev[first];
    if (before == kNone) return; // already at the head
    uint16_t after = d.recent_next[last];
    d.recent_next[before] = after;
    if (after != kNone)
        d.recent_prev[after] = before;
    else
        d.tail = before;
    d.recent_prev[first] = kNone;
    d.recent_next[last] = d.head;
    d.recent_prev[d.head] = last;
    d.head = first;
}

// Step 1: reads one code. False when the stream ends.
bool read_code(AlphaDictionary& d, PictureCelBits& bits, int* code) {
    while (d.next_free - kFirstString >= d.threshold) {
        ++d.width;
        d.threshold *= 2;
    }
    uint32_t v = 0;
    if (!pcel_bits_read(bits, 1, &v)) return false;
    if (v == 0) {
        if (!pcel_bits_read(bits, 8, &v)) return false;
        *code = static_cast<int>(v);
    } else {
        if (!pcel_bits_read(bits, d.width, &v)) return false;
        *code = static_cast<int>(v) + kFirstString;
    }
    return true;
}

// Step 3: teaches the dictionary P followed by each prefix of the current string.
void extend(AlphaDictionary& d, const uint8_t* string, int length) {
    int p = d.previous;
    for (int i = 0; i < length; ++i) {
        if (d.previous_length + i + 1 > kMaxString) break;
        uint8_t v = string[i];
        uint16_t child = child_find(d, p, v);
        if (child == kNone) {
            if (d.next_free < kCodes) {
                child = static_cast<uint16_t>(d.next_free++);
            } else {
                child = d.tail;
                if (child == p) break;
                recent_unlink(d, child);
                child_unlink(d, child);
                // Strings that named the recycled code as parent keep naming it.
            }
            ++d.creations;
            d.parent[child] = static_cast<uint16_t>(p);
            d.value[child] = v;
            d.first_child[child] = kNone;
            d.sibling_prev[child] = kNone;
            d.sibling_next[child] = d.first_child[p];
            if (d.first_child[p] != kNone) d.sibling_prev[d.first_child[p]] = child;
            d.first_child[p] = child;
            if (p >= kFirstString)
                recent_insert_after(d, static_cast<uint16_t>(p), child);
            else
                recent_push_head(d, child);
        }
        p = child;
    }
}

} // namespace

size_t alpha_decode(uint8_t* pixels, const uint8_t* block, size_t length, size_t count) {
    if (length < 2 || count == 0) return 0;
    auto dict = std::make_unique<AlphaDictionary>();
    AlphaDictionary& d = *dict;
    for (int c = 0; c < kCodes; ++c) {
        d.first_child[c] = kNone;
        d.parent[c] = kNone;
    }

    PictureCelBits bits;
    pcel_bits_init(bits, block + 2, length - 2);
    size_t written = 0;
    // One string, collected from its last value back to its single value.
    uint8_t reversed[kMaxString + 1];
    uint8_t string[kMaxString + 1];
    uint16_t path[kMaxString];
    int memo_code = -1, memo_length = 0;
    uint32_t memo_creations = 0;
    while (written < count) {
        int code = 0;
        if (!read_code(d, bits, &code)) break;
        // A string code not handed out yet (or past the last code) only appears in corrupt
        // data; there is no string to write, so the plane ends here.
        if (code >= d.next_free) break;

        // The same code again with no code made since: its string is still the one in
        // `string`, and its path is still at the front of the recency list, where walking it
        // would leave it. Long stretches of one alpha value are coded this way.
        int n = 0;
        if (code == memo_code && d.creations == memo_creations) {
            n = memo_length;
        } else {
            // Step 2: walk to the single value, collecting the values and the string codes met.
            int c = code;
            bool too_long = false;
            while (c >= kFirstString) {
                // Strings are never made longer than 100 values, so a longer walk (a loop made by
                // recycled codes) means corrupt data: stop rather than write a made-up string.
                if (n == kMaxString) {
                    too_long = true;
                    break;
                }
                path[n] = static_cast<uint16_t>(c);
                reversed[n++] = d.value[c];
                c = d.parent[c];
            }
            if (too_long) break;
            // Every string code met moves to the head in walk order, which leaves the path at the
            // front of the recency list, its single-value end first, and the other codes in their
            // order. When the path already lies in the list as one run in that order (as it does
            // whenever the string came before and nothing on it was touched since), moving the run
            // as a whole gives the same list.
            if (n > 0) move_path_to_head(d, path, n);
            reversed[n++] = static_cast<uint8_t>(c);
            for (int i = 0; i < n; ++i) string[i] = reversed[n - 1 - i];
            memo_code = code;
            memo_length = n;
            memo_creations = d.creations;
        }

        size_t take = count - written < static_cast<size_t>(n) ? count - written : n;
        uint8_t* out = pixels + 4 * written + 3;
        for (size_t i = 0; i < take; ++i) out[4 * i] = string[i];
        written += take;

        if (d.previous != kNone) extend(d, string, n);
        d.previous = code;
        d.previous_length = n;
    }
    return written;
}

} // namespace tolven
