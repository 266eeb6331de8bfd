// A doll in an archive of N tiny text members (N = 100 000 and 300 000), each a document:
// wall time from starting the viewer (Qt's offscreen platform) to its first painted frame,
// beside `tolven-cli check` of the same archive, in one run. The viewer lists every member
// but builds the Document submenu for a few hundred of them, so it should be ready within a
// second of what check takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <time.h>
#include <vector>

#include "../tests/support/lzh_encoder.cpp"
#include "../tests/support/lzh_writer.cpp"

namespace {

namespace fs = std::filesystem;

const std::string& archive_of(int n) {
    static std::string paths[2];
    std::string& path = paths[n > 100000 ? 1 : 0];
    if (!path.empty()) return path;
    path =
        (fs::temp_directory_path() / ("tolven-bench-docs-" + std::to_string(n) + ".lzh")).string();
    std::vector<tolven::test::LzhMember> members(1);
    members[0].name = "doll.cnf";
    members[0].method = "-lh0-";
    const std::string cnf = "(64,48)\n";
    members[0].data.assign(cnf.begin(), cnf.end());
    for (int i = 0; i < n; ++i) {
        tolven::test::LzhMember m;
        char name[32];
        std::snprintf(name, sizeof name, "d%06d.txt", i);
        m.name = name;
        m.method = "-lh0-";
        m.data = {'x'};
        members.push_back(std::move(m));
    }
    tolven::test::Bytes bytes = tolven::test::lzh_archive(members);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

void run_timed(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int r = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        if (r != 0) state.SkipWithError("the command failed");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_ViewerReadyOnManyDocuments(benchmark::State& state) {
    const std::string& path = archive_of(int(state.range(0)));
    // The viewer ends itself after its first painted frame when TOLVEN_BENCH_T0 is set.
    run_timed(state, "QT_QPA_PLATFORM=offscreen TOLVEN_SSTP_PORTS= TOLVEN_BENCH_T0=" +
                         std::to_string(monotonic_ns()) + " '" TOLVEN_VIEWER "' '" + path +
                         "' >/dev/null 2>&1");
}
BENCHMARK(BM_ViewerReadyOnManyDocuments)
    ->Arg(100000)
    ->Arg(300000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The peer: reading the same doll without a window.
void BM_CheckManyDocuments(benchmark::State& state) {
    const std::string& path = archive_of(int(state.range(0)));
    run_timed(state, "'" TOLVEN_CLI "' check '" + path + "' >/dev/null 2>&1");
}
BENCHMARK(BM_CheckManyDocuments)
    ->Arg(100000)
    ->Arg(300000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
