// Sound and the desktop mascot, in one run: the time from a "sound" action to the mixer
// taking the wave (decoded once and kept, and decoded afresh for comparison), and the SSTP
// client's call when no mascot listens (the text's fallback waits for it, so it must stay far
// below one frame, 16.7 ms).
//
// The mixer runs on SDL's dummy driver unless SDL_AUDIODRIVER names another, so the figures
// do not depend on a sound card.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "fkiss/sound.h"
#include "platform/headless_host.h"
#include "platform/sstp.h"
#include "platform/tempdir.h"
#include "play/stage.h"

using namespace tolven;

namespace {

// The headless host handing waves to the real mixer, recording nothing.
class MixerHost : public HeadlessHost {
  public:
    audio::Mixer mixer;
    bool play_wave(const std::string& path, bool wait) override {
        return mixer.play_wave(path, wait);
    }
    bool play_media(const std::string& path, bool loop) override {
        return mixer.play_media(path, loop);
    }
    void invalidate(const Rect&) override {}
    void paint_now() override {}
};

// A second of 16-bit stereo tone at 44.1 kHz, as dolls' sound effects are.
std::string write_wave() {
    const uint32_t frames = 44100, data = frames * 4;
    std::string path = private_temp_dir() + "bench-tone.wav";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    for (uint32_t i = 0; i < frames; ++i) {
        uint16_t v = (i / 50) % 2 ? 8000 : static_cast<uint16_t>(-8000);
        u16(v);
        u16(v);
    }
    std::fclose(f);
    return path;
}

void sound_action(benchmark::State& state, bool cached) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string path = write_wave();
    MixerHost host;
    Stage st(host);
    if (path.empty() || !host.mixer.open()) {
        state.SkipWithError("no wave file or no audio driver");
        return;
    }
    for (auto _ : state) {
        if (!cached) {
            // A new modification time: the kept decoding no longer counts.
            state.PauseTiming();
            utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
            state.ResumeTiming();
        }
        play_sound(st, path);
        benchmark::DoNotOptimize(host.mixer.wave_playing());
    }
    std::remove(path.c_str());
}

void BM_SoundAction_Cached(benchmark::State& state) {
    sound_action(state, true);
}
BENCHMARK(BM_SoundAction_Cached)->Unit(benchmark::kMicrosecond);

void BM_SoundAction_Decoded(benchmark::State& state) {
    sound_action(state, false);
}
BENCHMARK(BM_SoundAction_Decoded)->Unit(benchmark::kMicrosecond);

// A loopback port that nobody listens on.
std::string unused_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return std::to_string(ntohs(a.sin_port));
}

void BM_SstpNoListener(benchmark::State& state) {
    // Two ports, as by default, neither of them listened on.
    std::string ports = unused_port() + "," + unused_port();
    setenv("TOLVEN_SSTP_PORTS", ports.c_str(), 1);
    for (auto _ : state) benchmark::DoNotOptimize(sstp_send("a text the mascot never gets"));
    unsetenv("TOLVEN_SSTP_PORTS");
}
BENCHMARK(BM_SstpNoListener)->Unit(benchmark::kMicrosecond);

void BM_SstpRequestBuild(benchmark::State& state) {
    std::string text(1500, 'x');
    for (auto _ : state) benchmark::DoNotOptimize(sstp_request("TOLVEN", text));
}
BENCHMARK(BM_SstpRequestBuild)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
