#include "support/zip_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <zlib.h>

namespace tolven::test {

namespace {

struct BitWriter {
    Bytes out;
    uint32_t acc = 0;
    int count = 0;
    void put(uint32_t value, int n) { // least significant bit first
        for (int i = 0; i < n; ++i) {
            acc |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                out.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                count = 0;
            }
        }
    }
    void code(uint32_t code, int n) { // Huffman codes go most significant bit first
        for (int i = n - 1; i >= 0; --i) put((code >> i) & 1u, 1);
    }
    void flush() {
        if (count) out.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        count = 0;
    }
};

Bytes deflate_raw(const Bytes& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void le16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void le32(Bytes& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}
void le64(Bytes& b, uint64_t v) {
    le32(b, static_cast<uint32_t>(v));
    le32(b, static_cast<uint32_t>(v >> 32));
}

} // namespace

Bytes deflated_zeros(uint64_t n) {
    BitWriter w;
    w.put(1, 1); // the last block
    w.put(1, 2); // fixed codes
    uint64_t left = n;
    if (left > 0) {
        w.code(0x30, 8); // literal 0
        --left;
    }
    while (left >= 258) {
        w.code(0xC5, 8); // length 258
        w.code(0, 5);    // distance 1
        left -= 258;
    }
    for (; left > 0; --left) w.code(0x30, 8);
    w.code(0, 7); // end of block
    w.flush();
    return w.out;
}

uint32_t crc32_of_zeros(uint64_t n) {
    static const Bytes zeros(1 << 20, 0);
    uLong crc = crc32(0, nullptr, 0);
    while (n > 0) {
        uInt k = static_cast<uInt>(std::min<uint64_t>(n, zeros.size()));
        crc = crc32(crc, zeros.data(), k);
        n -= k;
    }
    return static_cast<uint32_t>(crc);
}

uint32_t crc32_of(const Bytes& data) {
    return static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
}

bool write_zip(const std::string& path, const std::vector<ZipMember>& members) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    Bytes central;
    uint64_t offset = 0;
    bool ok = true;
    for (const ZipMember& m : members) {
        Bytes packed = m.packed ? *m.packed : m.method == 8 ? deflate_raw(m.data) : m.data;
        uint32_t crc = m.crc ? *m.crc : crc32_of(m.data);
        uint64_t size = m.size ? *m.size : m.data.size();
        bool wide = size >= 0xFFFFFFFFu || packed.size() >= 0xFFFFFFFFu || offset >= 0xFFFFFFFFu;
        uint16_t flags = m.utf8 ? 0x0800 : 0;
        Bytes extra;
        if (wide) {
            le16(extra, 1);
            le16(extra, 24);
            le64(extra, size);
            le64(extra, packed.size());
            le64(extra, offset);
        }
        Bytes local;
        le32(local, 0x04034b50);
        le16(local, wide ? 45 : 20);
        le16(local, flags);
        le16(local, static_cast<uint32_t>(m.method));
        le32(local, 0); // time and date
        le32(local, crc);
        le32(local, wide ? 0xFFFFFFFFu : static_cast<uint32_t>(packed.size()));
        le32(local, wide ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
        le16(local, static_cast<uint32_t>(m.name.size()));
        le16(local, wide ? 20 : 0);
        local.insert(local.end(), m.name.begin(), m.name.end());
        if (wide) {
            le16(local, 1);
            le16(local, 16);
            le64(local, size);
            le64(local, packed.size());
        }
        ok = ok && std::fwrite(local.data(), 1, local.size(), f) == local.size() &&
             (packed.empty() || std::fwrite(packed.data(), 1, packed.size(), f) == packed.size());
        le32(central, 0x02014b50);
        le16(central, (3u << 8) | 45); // made on Unix
        le16(central, wide ? 45 : 20);
        le16(central, flags);
        le16(central, static_cast<uint32_t>(m.method));
        le32(central, 0);
        le32(central, crc);
        le32(central, wide ? 0xFFFFFFFFu : static_cast<uint32_t>(packed.size()));
        le32(central, wide ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
        le16(central, static_cast<uint32_t>(m.name.size()));
        le16(central, static_cast<uint32_t>(extra.size()));
        le16(central, 0); // comment
        le16(central, 0); // disk
        le16(central, 0); // internal attributes
        le32(central, m.unix_mode << 16);
        le32(central, wide ? 0xFFFFFFFFu : static_cast<uint32_t>(offset));
        central.insert(central.end(), m.name.begin(), m.name.end());
        central.insert(central.end(), extra.begin(), extra.end());
        offset += local.size() + packed.size();
    }
    uint64_t count = members.size();
    bool wide = count >= 0xFFFF || offset >= 0xFFFFFFFFu;
    Bytes tail;
    if (wide) {
        le32(tail, 0x06064b50);
        le64(tail, 44);
        le16(tail, 45);
        le16(tail, 45);
        le32(tail, 0);
        le32(tail, 0);
        le64(tail, count);
        le64(tail, count);
        le64(tail, central.size());
        le64(tail, offset);
        le32(tail, 0x07064b50);
        le32(tail, 0);
        le64(tail, offset + central.size());
        le32(tail, 1);
    }
    le32(tail, 0x06054b50);
    le32(tail, 0);
    le16(tail, wide ? 0xFFFF : static_cast<uint32_t>(count));
    le16(tail, wide ? 0xFFFF : static_cast<uint32_t>(count));
    le32(tail, wide ? 0xFFFFFFFFu : static_cast<uint32_t>(central.size()));
    le32(tail, wide ? 0xFFFFFFFFu : static_cast<uint32_t>(offset));
    le16(tail, 0);
    ok = ok && std::fwrite(central.data(), 1, central.size(), f) == central.size() &&
         std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
    return std::fclose(f) == 0 && ok;
}

bool zip_folder(const std::string& folder, const std::string& path, int method) {
    namespace fs = std::filesystem;
    std::vector<ZipMember> members;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
        if (!e.is_regular_file()) continue;
        ZipMember m;
        m.name = fs::relative(e.path(), folder).generic_string();
        m.method = method;
        std::ifstream in(e.path(), std::ios::binary);
        m.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        members.push_back(std::move(m));
    }
    std::sort(members.begin(), members.end(),
              [](const ZipMember& a, const ZipMember& b) { return a.name < b.name; });
    return !ec && write_zip(path, members);
}

} // namespace tolven::test
