#include "lzh_writer.h"

#include "lzh_encoder.h"

namespace tolven::test {

namespace {

constexpr uint32_t kTimeStamp = 0x2B6E4A21; // an MS-DOS date in 2001

void put8(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
}
void put16(Bytes& out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}

void put_text(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
}

std::string dir_bytes(const std::string& dir) {
    std::string d = dir;
    for (char& c : d)
        if (c == '\\') c = static_cast<char>(0xFF);
    if (!d.empty() && static_cast<unsigned char>(d.back()) != 0xFF) d += static_cast<char>(0xFF);
    return d;
}

// A Unix permission header's data: the mode, little-endian.
std::string mode_bytes(uint16_t mode) {
    return std::string{static_cast<char>(mode & 0xFF), static_cast<char>(mode >> 8)};
}

// Extended header with its trailing size field left to the caller (levels 1 and 2 share
// the layout: type, data, next size).
void put_extended(Bytes& out, uint8_t type, const std::string& data) {
    put8(out, type);
    put_text(out, data);
}

} // namespace

uint16_t lzh_crc16(const Bytes& data, uint16_t crc) {
    for (uint8_t b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

Bytes lzh_member_bytes(const LzhMember& m) {
    Bytes packed = m.packed ? *m.packed : lzh_encode(m.method, m.data);
    uint32_t unpacked = m.unpacked_size ? *m.unpacked_size : static_cast<uint32_t>(m.data.size());
    uint16_t crc = lzh_crc16(m.data);
    std::string method = (m.method + "-----").substr(0, 5);
    Bytes h;
    if (m.level == 0 || m.level == 1) {
        std::string dir = m.level == 1 ? dir_bytes(m.dir) : "";
        std::vector<std::pair<uint8_t, std::string>> ext;
        // GCC 12 at -O3 follows the growth path of the empty vector with a size it cannot have
        // and reports a false -Wstringop-overflow in the pair's move.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
        if (!dir.empty()) ext.push_back({2, dir});
        if (m.unix_mode) ext.push_back({0x50, mode_bytes(*m.unix_mode)});
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        uint32_t ext_total = 0;
        for (auto& e : ext) ext_total += static_cast<uint32_t>(e.second.size() + 3);
        h.push_back(0); // size, filled below
        h.push_back(0); // checksum
        put_text(h, method);
        put32(h, static_cast<uint32_t>(packed.size()) + (m.level == 1 ? ext_total : 0));
        put32(h, unpacked);
        put32(h, kTimeStamp);
        put8(h, 0x20);
        put8(h, static_cast<uint32_t>(m.level));
        put8(h, static_cast<uint32_t>(m.name.size()));
        put_text(h, m.name);
        put16(h, crc);
        if (m.level == 1) {
            put8(h, 'M');
            put16(h, ext.empty() ? 0 : static_cast<uint32_t>(ext[0].second.size() + 3));
        }
        h[0] = static_cast<uint8_t>(h.size() - 2);
        unsigned sum = 0;
        for (size_t i = 2; i < h.size(); ++i) sum += h[i];
        h[1] = static_cast<uint8_t>(sum);
        for (size_t i = 0; i < ext.size(); ++i) {
            put_extended(h, ext[i].first, ext[i].second);
            put16(h, i + 1 < ext.size() ? static_cast<uint32_t>(ext[i + 1].second.size() + 3) : 0);
        }
    } else {
        std::vector<std::pair<uint8_t, std::string>> ext;
        ext.push_back({0, std::string(2, '\0')}); // header CRC, filled below
        ext.push_back({1, m.name});
        std::string dir = dir_bytes(m.dir);
        if (!dir.empty()) ext.push_back({2, dir});
        if (m.unix_mode) ext.push_back({0x50, mode_bytes(*m.unix_mode)});
        put16(h, 0); // total size, filled below
        put_text(h, method);
        put32(h, static_cast<uint32_t>(packed.size()));
        put32(h, unpacked);
        put32(h, 0x3A000000);
        put8(h, 0x20);
        put8(h, 2);
        put16(h, crc);
        put8(h, 'U');
        put16(h, static_cast<uint32_t>(ext[0].second.size() + 3));
        size_t crc_at = 0;
        for (size_t i = 0; i < ext.size(); ++i) {
            if (ext[i].first == 0) crc_at = h.size() + 1;
            put_extended(h, ext[i].first, ext[i].second);
            put16(h, i + 1 < ext.size() ? static_cast<uint32_t>(ext[i + 1].second.size() + 3) : 0);
        }
        bool pad = m.pad_level2 || (h.size() & 0xFF) == 0;
        if (pad) h.push_back(0);
        if ((h.size() & 0xFF) == 0) h.push_back(0);
        h[0] = static_cast<uint8_t>(h.size());
        h[1] = static_cast<uint8_t>(h.size() >> 8);
        uint16_t hcrc = lzh_crc16(h);
        h[crc_at] = static_cast<uint8_t>(hcrc);
        h[crc_at + 1] = static_cast<uint8_t>(hcrc >> 8);
    }
    h.insert(h.end(), packed.begin(), packed.end());
    return h;
}

Bytes lzh_archive(const std::vector<LzhMember>& members, bool end_mark) {
    Bytes out;
    for (const LzhMember& m : members) {
        Bytes b = lzh_member_bytes(m);
        out.insert(out.end(), b.begin(), b.end());
    }
    if (end_mark) out.push_back(0);
    return out;
}

} // namespace tolven::test
