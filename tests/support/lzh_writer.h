// Test-only LZH archive writer: headers of levels 0, 1 and 2 with extended headers, around
// compressed data from lzh_encode (or bytes given as they are).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolven::test {

// Same alias as in doll_files.h; these writers stay free of the other helpers so that the
// benchmarks can build them too.
using Bytes = std::vector<uint8_t>;

struct LzhMember {
    std::string name; // level 0: may hold "dir\name"
    std::string dir;  // levels 1 and 2: directory header, "\" written as 0xFF
    std::string method = "-lh5-";
    Bytes data; // the member's bytes before compression
    int level = 0;
    std::optional<Bytes> packed; // written as the compressed data instead of encoding `data`
    std::optional<uint32_t> unpacked_size; // written instead of data.size()
    bool pad_level2 = false;               // level 2: one padding byte after the extended headers
    std::optional<uint16_t> unix_mode;     // levels 1 and 2: a Unix permission header
};

// CRC-16 as LZH headers carry it (polynomial 0xA001, reflected).
uint16_t lzh_crc16(const Bytes& data, uint16_t crc = 0);

// One member's header followed by its compressed data.
Bytes lzh_member_bytes(const LzhMember& m);

// Members one after the other, with the end mark (a zero byte) when `end_mark` is set.
Bytes lzh_archive(const std::vector<LzhMember>& members, bool end_mark = true);

} // namespace tolven::test
