// Test helper: ZIP archives made in code, members stored or deflated, with every field a
// hostile archive might lie in (claimed size, CRC, flags, Unix mode) open to the test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/doll_files.h"

namespace tolven::test {

struct ZipMember {
    std::string name;
    Bytes data;
    int method = 8;               // 0 stored, 8 deflate
    bool utf8 = false;            // the name's UTF-8 flag
    uint32_t unix_mode = 0100644; // 0120777 makes a symbolic link
    std::optional<uint32_t> crc;  // instead of the data's CRC-32
    std::optional<uint64_t> size; // instead of the data's size
    std::optional<Bytes> packed;  // instead of the data stored or deflated
};

// The raw deflate stream of `n` zero bytes, made without compressing them: one fixed-code
// block of a literal and matches of 258 (about 13 bits each).
Bytes deflated_zeros(uint64_t n);

// The CRC-32 of `n` zero bytes.
uint32_t crc32_of_zeros(uint64_t n);

// The CRC-32 of bytes.
uint32_t crc32_of(const Bytes& data);

// Writes a ZIP archive of the members (in order) to `path`; members are written one at a
// time, so that many members cost no more memory than one. False when writing failed.
bool write_zip(const std::string& path, const std::vector<ZipMember>& members);

// Packs every regular file below `folder` (names relative to it, "/" between folders).
bool zip_folder(const std::string& folder, const std::string& path, int method);

} // namespace tolven::test
