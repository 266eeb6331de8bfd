// The bit reader of the coded streams inside a compressed cel block: bits are taken from the
// most significant end of each byte first, and an n-bit number is read most significant bit
// first. The reader never looks past the bytes it was given; a read that would need more
// simply fails, and the decoders stop there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolven {

struct PictureCelBits {
    const uint8_t* start = nullptr; // first byte of the stream
    const uint8_t* next = nullptr;  // next byte not yet loaded into `acc`
    const uint8_t* end = nullptr;   // one past the last byte of the stream
    uint64_t acc = 0;               // loaded bits, the next one in bit 63
    int count = 0;                  // number of valid bits in `acc`
};

// Sets the reader over `length` bytes at `data` (none is read yet). Cannot fail.
inline void pcel_bits_init(PictureCelBits& b, const uint8_t* data, size_t length) {
    b.start = data;
    b.next = data;
    b.end = data + length;
    b.acc = 0;
    b.count = 0;
}

// Makes at least `n` bits (1-57) available in `acc`. False when the stream ends first; the
// bits already loaded stay available.
inline bool pcel_bits_need(PictureCelBits& b, int n) {
    if (b.count >= n) return true;
    if (b.end - b.next >= 8) {
        // Fast path: load whole bytes until at most 7 bits are missing from a full word.
        while (b.count <= 56) {
            b.acc |= static_cast<uint64_t>(*b.next++) << (56 - b.count);
            b.count += 8;
        }
        return true;
    }
    while (b.count <= 56 && b.next < b.end) {
        b.acc |= static_cast<uint64_t>(*b.next++) << (56 - b.count);
        b.count += 8;
    }
    return b.count >= n;
}

// Takes `n` bits (1-32) that pcel_bits_need made available, as a number. Cannot fail.
inline uint32_t pcel_bits_take(PictureCelBits& b, int n) {
    uint32_t v = static_cast<uint32_t>(b.acc >> (64 - n));
    b.acc <<= n;
    b.count -= n;
    return v;
}

// Reads an n-bit number (1-32) into *out. False when the stream ends first.
inline bool pcel_bits_read(PictureCelBits& b, int n, uint32_t* out) {
    if (!pcel_bits_need(b, n)) return false;
    *out = pcel_bits_take(b, n);
    return true;
}

// Number of bytes the bits taken so far touch (a partly used last byte counts). Cannot fail.
inline size_t pcel_bits_bytes_used(const PictureCelBits& b) {
    size_t bits = static_cast<size_t>(b.next - b.start) * 8 - static_cast<size_t>(b.count);
    return (bits + 7) / 8;
}

} // namespace tolven
