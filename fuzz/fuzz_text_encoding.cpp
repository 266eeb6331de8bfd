// A document's bytes of any kind: the encoding found, and decoding them in every encoding,
// always gives valid UTF-8 of bounded size.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/text_encoding.h"

namespace {

bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<uint8_t>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tolven;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)detect_text_encoding(bytes);
    (void)line_end_name(bytes);
    (void)looks_like_text(bytes);
    for (TextEncoding e : text_encodings()) {
        std::string out = text_to_utf8(bytes, e);
        // No input byte becomes more than one replacement mark or character of four bytes.
        if (out.size() > 4 * size || !valid_utf8(out)) __builtin_trap();
    }
    return 0;
}
