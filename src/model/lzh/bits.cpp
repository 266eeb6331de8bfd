#include "model/lzh/bits.h"

#include <cstring>
#include <sys/types.h>

namespace tolven::lzh {

bool source_start(ByteSource& s, FILE* file, int64_t offset, int64_t length) {
    s.file = file;
    s.next_offset = offset;
    s.left = length < 0 ? 0 : length;
    s.past_end = 0;
    s.p = s.end = s.buffer;
    s.at_eof = false;
    if (!file || offset < 0 || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        s.at_eof = true;
        return false;
    }
    return true;
}

bool source_refill(ByteSource& s) {
    s.p = s.end = s.buffer;
    if (s.at_eof || !s.file || s.left <= 0) {
        s.at_eof = true;
        return false;
    }
    // Other readers share the FILE between our refills, so position it every time.
    if (fseeko(s.file, static_cast<off_t>(s.next_offset), SEEK_SET) != 0) {
        s.at_eof = true;
        return false;
    }
    size_t want = s.left < static_cast<int64_t>(sizeof s.buffer) ? static_cast<size_t>(s.left)
                                                                 : sizeof s.buffer;
    size_t n = std::fread(s.buffer, 1, want, s.file);
    if (n == 0) {
        s.at_eof = true;
        return false;
    }
    s.next_offset += static_cast<int64_t>(n);
    s.left -= static_cast<int64_t>(n);
    s.end = s.buffer + n;
    return true;
}

size_t source_read(ByteSource& s, uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        if (s.p == s.end && !source_refill(s)) break;
        size_t n = static_cast<size_t>(s.end - s.p);
        if (n > count - done) n = count - done;
        std::memcpy(out + done, s.p, n);
        s.p += n;
        done += n;
    }
    return done;
}

void bits_start(BitReader& b, ByteSource& src) {
    b.src = &src;
    b.bits = 0;
    b.count = 0;
    bits_fill(b);
}

} // namespace tolven::lzh
