// Test helpers: a scratch folder per test, byte writers for KiSS files, and the real dolls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolven::test {

using Bytes = std::vector<uint8_t>;

// A fresh empty folder under the system temporary folder, removed by the destructor.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path; // without trailing separator
    // Writes a file inside the folder and returns its full path.
    std::string write(const std::string& name, const Bytes& bytes) const;
    std::string write(const std::string& name, const std::string& text) const;
    // Writes a file inside any folder, making its parent folders; returns its full path.
    static std::string write_into(const std::string& dir, const std::string& name,
                                  const Bytes& bytes);
};

// A cel file with the 32-byte KiSS header; `pixels` holds the file's pixel bytes as they are.
Bytes kiss_cel(int bpp, int width, int height, int x, int y, const Bytes& pixels,
               uint8_t mark = 0x20, uint32_t data_length = 0);

// A headerless 4-bit cel (width, height, then packed rows).
Bytes old_cel(int width, int height, const Bytes& packed_rows);

// A palette file with the KiSS header.
Bytes kiss_palette(int bits, int colors, int groups, const Bytes& data);

// Little-endian 16-bit value appended to `out`.
void put16(Bytes& out, uint32_t v);
void put32(Bytes& out, uint32_t v);

// Folder of the real dolls (../shared/dolls beside the checkout); empty when missing.
std::string dolls_dir();

// True when the environment sets TOLVEN_REQUIRE_DOLLS=1: then a test without the real dolls
// fails instead of skipping.
bool dolls_required();

// Marks the running test as skipped because the real dolls are missing, naming their folder,
// or as failed (fatally) when they are required. Once per test; the caller goes on, so it
// should return (TOLVEN_SKIP_WITHOUT_DOLLS does).
void missing_dolls();

// Extracts an archive of the real dolls with lhasa into `into`; false when that fails.
bool lhasa_extract(const std::string& archive, const std::string& into);

// Runs a shell command and returns its standard output; `status` gets the exit status.
std::string run_capture(const std::string& command, int* status);

// The LZH archives of the real dolls, full paths in name order; empty when the folder is missing.
std::vector<std::string> real_doll_archives();

// The whole content of a file; empty when it cannot be read.
std::string file_bytes(const std::string& path);

} // namespace tolven::test

// In a test body or SetUp: ends the test when `list` (the dolls' folder, or the dolls found in
// it) is empty, as skipped with "no real dolls: <folder> is missing", or as failed when
// TOLVEN_REQUIRE_DOLLS=1.
#define TOLVEN_SKIP_WITHOUT_DOLLS(list)                                                            \
    do {                                                                                           \
        if ((list).empty()) {                                                                      \
            ::tolven::test::missing_dolls();                                                       \
            return;                                                                                \
        }                                                                                          \
    } while (0)
