/*
 * Builds the material tests run on: scratch folders, KiSS cel and palette files made byte by byte,
 * and the list of real doll archives. The byte builders return plain vectors, which ScratchDir can
 * write to disk. Finding dolls starts from one configured folder, and a missing folder becomes an
 * empty result, which missing_dolls turns into a skip or a failure. Shell commands go through
 * run_capture, which lhasa_extract uses as well.
 */
#include "support/doll_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace tolven::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "tolven-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer and creates the folder. When it fails,
    // path stays empty and the destructor removes nothing.
    if (mkdtemp(tmpl.data())) path = tmpl;
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
}

std::string ScratchDir::write(const std::string& name, const Bytes& bytes) const {
    return write_into(path, name, bytes);
}

std::string ScratchDir::write_into(const std::string& dir, const std::string& name,
                                   const Bytes& bytes) {
    fs::path p = fs::path(dir) / name;
    // The name may hold subfolders: "sub/a.cel" creates sub first, since ofstream makes no
    // folders.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

std::string ScratchDir::write(const std::string& name, const std::string& text) const {
    return write(name, Bytes(text.begin(), text.end()));
}

// Keeps only the low 16 bits, low byte first: 449 is 0x01C1 and gives C1 01. A negative cel offset
// of -1 arrives as 0xFFFFFFFF and gives FF FF.
void put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

Bytes kiss_cel(int bpp, int width, int height, int x, int y, const Bytes& pixels, uint8_t mark,
               uint32_t data_length) {
    Bytes out = {'K', 'i', 'S', 'S', mark, static_cast<uint8_t>(bpp), 0, 0};
    put16(out, static_cast<uint32_t>(width));
    put16(out, static_cast<uint32_t>(height));
    put16(out, static_cast<uint32_t>(x));
    put16(out, static_cast<uint32_t>(y));
    // The four 16-bit values end at byte 16. Zeros up to 28 put data_length in bytes 28 to 31, so
    // the pixels start at 32.
    out.resize(28, 0);
    put32(out, data_length);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes old_cel(int width, int height, const Bytes& packed_rows) {
    Bytes out;
    put16(out, static_cast<uint32_t>(width));
    put16(out, static_cast<uint32_t>(height));
    out.insert(out.end(), packed_rows.begin(), packed_rows.end());
    return out;
}

Bytes kiss_palette(int bits, int colors, int groups, const Bytes& data) {
    Bytes out = {'K', 'i', 'S', 'S', 0x10, static_cast<uint8_t>(bits), 0, 0};
    put16(out, static_cast<uint32_t>(colors));
    put16(out, static_cast<uint32_t>(groups));
    out.resize(32, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::string dolls_dir() {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(TOLVEN_DOLLS_DIR, ec);
    if (ec || !fs::is_directory(p)) return {};
    return p.string();
}

std::vector<std::string> real_doll_archives() {
    std::vector<std::string> out;
    std::string dir = dolls_dir();
    if (dir.empty()) return out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".lzh") out.push_back(e.path().string());
    // Directory iteration has no promised order; sorting gives tests that pick dolls by index the
    // same ones on each run.
    std::sort(out.begin(), out.end());
    return out;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool dolls_required() {
    const char* v = std::getenv("TOLVEN_REQUIRE_DOLLS");
    return v && std::string(v) == "1";
}

void missing_dolls() {
    // Helpers and the test may both note it; one message per test is enough.
    static const ::testing::TestInfo* noted = nullptr;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no TestInfo, so such calls are not treated as repeats.
    if (test && test == noted) return;
    noted = test;
    std::string where = fs::path(TOLVEN_DOLLS_DIR).lexically_normal().string();
    if (dolls_required())
        GTEST_FAIL() << "no real dolls: " << where << " is missing (TOLVEN_REQUIRE_DOLLS=1)";
    GTEST_SKIP() << "no real dolls: " << where << " is missing";
}

std::string run_capture(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    int rc = pclose(pipe);
    // pclose returns a wait status, not an exit code: exit code 2 arrives as 512 on Linux. A
    // command ended by a signal gives -1.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

bool lhasa_extract(const std::string& archive, const std::string& into) {
    int status = 0;
    // The && makes a failed cd fail the whole command, so lha does not unpack into the current
    // folder.
    run_capture("cd '" + into + "' && lha -xq '" + archive + "' 2>&1", &status);
    return status == 0;
}

} // namespace tolven::test
