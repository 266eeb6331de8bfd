// Shared by the reader harnesses: a private folder for the doll files of one run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/cnf.h"
#include "model/doll.h"
#include "model/dollfile.h"

namespace tolven::fuzz {

// The folder, made once per process and removed at exit. The path is kept on the heap for
// the whole run so that the exit handler never sees a destroyed string.
inline const std::string& folder() {
    static const std::string* dir = [] {
        std::string t = "/tmp/tolven-fuzz-XXXXXX";
        if (!mkdtemp(t.data())) std::abort();
        auto* kept = new std::string(t);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder(), ec);
        });
        return kept;
    }();
    return *dir;
}

inline void write_file(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = folder() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

inline void write_file(const std::string& name, const std::string& text) {
    write_file(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A valid 16-colour palette and a small cel, for configurations to name.
inline void write_defaults() {
    std::string pal = std::string("KiSS\x10\x18\0\0\x10\0\x01\0", 12) + std::string(20, '\0');
    for (int i = 0; i < 16; ++i) pal += std::string(3, static_cast<char>(i * 16));
    write_file("p.kcf", pal);
    std::string cel =
        std::string("KiSS\x20\x08\0\0\x02\0\x02\0\x01\0\x01\0", 16) + std::string(16, '\0');
    cel += std::string("\x01\x02\x00\x03", 4);
    write_file("a.cel", cel);
}

// Reads `cnf` from the folder into a doll of its own, which frees itself and its locations.
// Half the picture budget leaves room below the harnesses' 1 GiB limit for everything else,
// so that only memory the budget does not govern makes a finding.
inline void load(const char* cnf) {
    Doll doll;
    doll.pixel_budget = kPixelBudget / 2;
    storage_push_front(doll, folder().c_str(), kStorageFolder, 0);
    cnf_read(doll, cnf, true);
}

} // namespace tolven::fuzz
