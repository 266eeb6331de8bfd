// Read-me texts that are not Japanese: Western single-byte text (Windows-1252, ISO-8859-1),
// UTF-16 with a byte order mark, and the JIS X 0212 characters of EUC-JP's three-byte set.
#pragma once

#include <string>
#include <string_view>

namespace tolven {

// Windows-1252 bytes as UTF-8; the five bytes it leaves undefined become U+FFFD.
std::string windows1252_to_utf8(std::string_view bytes);

// ISO-8859-1 bytes as UTF-8; its C1 control bytes (0x80-0x9F) become U+FFFD.
std::string latin1_to_utf8(std::string_view bytes);

// UTF-16 bytes (little-endian, or big-endian when `big_endian`) as UTF-8: a byte order mark at
// the start is dropped; an unpaired surrogate or a last odd byte becomes U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian);

// The byte order of a UTF-16 byte order mark at the start: 1 little-endian (FF FE), 2
// big-endian (FE FF), 0 none.
int utf16_bom(std::string_view bytes);

// The JIS X 0212 characters of EUC-JP's three-byte sequences, through the C library's
// converter, opened on first use and closed with the record; one record a text (not shared
// between threads).
class Jis0212 {
  public:
    Jis0212() = default;
    Jis0212(const Jis0212&) = delete;
    Jis0212& operator=(const Jis0212&) = delete;
    ~Jis0212();

    // Appends the character of 0x8F `b1` `b2` (each 0xA1-0xFE) to `out` as UTF-8; false
    // (nothing appended) when it has none or no converter could be had.
    bool append(unsigned char b1, unsigned char b2, std::string& out);

  private:
    void* cd_ = nullptr;
    bool failed_ = false;
};

} // namespace tolven
