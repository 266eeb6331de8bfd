// Loading each artist's doll from its folder with cnf_read, beside merely reading the same
// files into memory, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/cnf.h"
#include "model/doll.h"
#include "model/dollfile.h"
#include "unpacked_dolls.h"

namespace fs = std::filesystem;
using namespace tolven;

namespace {

using bench::unpack_all;
using bench::Unpacked;

void load(benchmark::State& state, const Unpacked* u) {
    Doll doll;
    for (auto _ : state) {
        doll_free(doll);
        storage_clear(doll);
        storage_push_front(doll, u->folder.c_str(), kStorageFolder, 0);
        benchmark::DoNotOptimize(cnf_read(doll, u->cnf.c_str(), true));
    }
    state.counters["cels"] = doll.cels_loaded;
}

// The floor: every file the doll has, read whole into memory, each into a buffer of its own
// that is kept until all are read (as a loader must keep what it reads).
void raw_read(benchmark::State& state, const Unpacked* u) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(u->folder)) files.push_back(e.path().string());
    for (auto _ : state) {
        std::vector<std::vector<char>> held;
        held.reserve(files.size());
        size_t total = 0;
        for (const std::string& f : files) {
            FILE* fp = std::fopen(f.c_str(), "rb");
            if (!fp) continue;
            std::fseek(fp, 0, SEEK_END);
            long n = std::ftell(fp);
            std::fseek(fp, 0, SEEK_SET);
            held.emplace_back(static_cast<size_t>(n));
            total += std::fread(held.back().data(), 1, held.back().size(), fp);
            std::fclose(fp);
        }
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string scratch = (fs::temp_directory_path() / "tolven-bench-load").string();
    fs::remove_all(scratch);
    static std::vector<Unpacked> dolls = unpack_all(scratch);
    for (const Unpacked& u : dolls) {
        benchmark::RegisterBenchmark(("load/" + u.name).c_str(), load, &u);
        benchmark::RegisterBenchmark(("raw_read/" + u.name).c_str(), raw_read, &u);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(scratch);
    return 0;
}
