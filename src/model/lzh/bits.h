// The bit reader of the LZH decoders: compressed bytes come from the archive file, most
// significant bit first. Past the end of the member's packed bytes (or of the file) every byte
// reads as 0xFF; those bytes are counted, so that a decoder can tell when it has begun to use
// bytes that are not there and end the member instead of inventing data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tolven::lzh {

// Buffered raw bytes from the archive file, starting at one offset. Holds a fixed buffer,
// whatever the member's size.
struct ByteSource {
    static constexpr size_t kBufferSize = 32768;
    FILE* file = nullptr;
    int64_t next_offset = 0; // file offset of the byte after the buffered ones
    int64_t left = 0;        // packed bytes not yet buffered
    uint64_t past_end = 0;   // bytes asked for after the packed bytes ended
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    bool at_eof = false;
    uint8_t buffer[kBufferSize];
};

// Positions the source at `offset` of `file` (nothing buffered yet), to deliver at most
// `length` bytes. False when the file cannot be positioned there; the source then reads as
// end of file.
bool source_start(ByteSource& s, FILE* file, int64_t offset, int64_t length = INT64_MAX);

// Refills the buffer; false at the end of the file (the buffer is then empty).
bool source_refill(ByteSource& s);

// Next raw byte, or -1 at the end of the file.
inline int source_getc(ByteSource& s) {
    if (s.p == s.end && !source_refill(s)) {
        ++s.past_end;
        return -1;
    }
    return *s.p++;
}

// Copies up to `count` raw bytes; the number copied (fewer only at the end of the file).
size_t source_read(ByteSource& s, uint8_t* out, size_t count);

// MSB-first bit reader. `bits` holds `count` valid bits aligned at bit 63; the decoders look
// at the top 16 bits as the classic 16-bit bit buffer.
struct BitReader {
    ByteSource* src = nullptr;
    uint64_t bits = 0;
    int count = 0;
};

// True once the reader has handed out bits that lay past the end of its source: the bytes
// read past the end sit at the tail of the buffer, so fewer valid bits than those means some
// were consumed.
inline bool bits_overrun(const BitReader& b) {
    return b.src->past_end != 0 && b.src->past_end * 8 > static_cast<uint64_t>(b.count);
}

// Clears the reader and fills it from `src` (the first 16 bits become visible).
void bits_start(BitReader& b, ByteSource& src);

// Tops the reader up to at least 57 valid bits: whole bytes, eight at a time while the
// buffer holds them.
inline void bits_fill(BitReader& b) {
    ByteSource& s = *b.src;
    if (b.count <= 56 && s.end - s.p >= 8) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | s.p[i]; // one load, byte-swapped
        const int take = (64 - b.count) >> 3;              // whole bytes that fit
        const int now = b.count + 8 * take;
        const uint64_t keep = now >= 64 ? ~uint64_t(0) : ~(~uint64_t(0) >> now);
        b.bits |= (v >> b.count) & keep;
        b.count = now;
        s.p += take;
        return;
    }
    while (b.count <= 56) {
        int c = source_getc(*b.src);
        uint64_t v = c < 0 ? 0xFF : static_cast<uint64_t>(c);
        b.bits |= v << (56 - b.count);
        b.count += 8;
    }
}

// The next 16 bits without consuming them.
inline unsigned bits_peek16(BitReader& b) {
    if (b.count < 16) bits_fill(b);
    return static_cast<unsigned>(b.bits >> 48);
}

// Consumes n bits (0 <= n <= 32).
inline void bits_skip(BitReader& b, int n) {
    if (b.count < n) bits_fill(b);
    b.bits <<= n;
    b.count -= n;
}

// Reads n bits (0 <= n <= 32) as a number, first bit highest.
inline unsigned bits_get(BitReader& b, int n) {
    if (n == 0) return 0;
    if (b.count < n) bits_fill(b);
    unsigned v = static_cast<unsigned>(b.bits >> (64 - n));
    b.bits <<= n;
    b.count -= n;
    return v;
}

} // namespace tolven::lzh
