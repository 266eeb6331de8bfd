// The artists' dolls unpacked into folders for the benchmarks that read or write them from a
// folder; a doll whose archive is missing or cannot be unpacked is left out.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tolven::bench {

struct Unpacked {
    std::string name, folder, cnf;
};

// Unpacks each artist's archive into scratch/NAME with lhasa; answers those that unpacked.
inline std::vector<Unpacked> unpack_all(const std::string& scratch) {
    namespace fs = std::filesystem;
    std::vector<Unpacked> out;
    const std::pair<const char*, const char*> dolls[] = {
        {"boredom", "boredom.cnf"}, {"hatter", "1hatter.cnf"}, {"kisryoko", "ryoko.cnf"},
        {"lucca1r", "lucca.cnf"},   {"sk_kimux", "kiss.cnf"},  {"washua", "washu.cnf"},
    };
    for (auto [name, cnf] : dolls) {
        std::string archive = std::string(TOLVEN_DOLLS_DIR) + "/" + name + ".lzh";
        if (!fs::exists(archive)) continue;
        std::string folder = scratch + "/" + name;
        fs::create_directories(folder);
        std::string cmd = "cd '" + folder + "' && lha -xq '" + archive + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) continue;
        out.push_back({name, folder, cnf});
    }
    return out;
}

} // namespace tolven::bench
