// The real player under SDL's disk driver, which writes what it would play into a file: a
// wave and a MIDI file written here reach it, music comes round again after its end, muting
// silences it at once, and no audio at all leaves one trace line and plays nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer.h"
#include "support/doll_files.h"
#include "support/sound_files.h"

namespace tolven::test {
namespace {

constexpr int kRate = kTestRate;

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        output = dir.path + "/out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // Waits until the device has written `frames` frames (at most ten seconds).
    void wait_for_frames(size_t frames) {
        for (int i = 0; i < 1000 && loud_frames(output).size() < frames; ++i) sleep_ms(10);
    }
    ScratchDir dir;
    std::string output;
    std::vector<std::string> traces;
    std::function<void(const std::string&)> tracer() {
        return [this](const std::string& line) { traces.push_back(line); };
    }
};

TEST_F(MixerTest, AWaveReachesTheOutputWhole) {
    const int frames = kRate / 4;
    std::string wav = dir.write("tone.wav", wave_file(frames));
    {
        audio::Mixer m(tracer());
        ASSERT_TRUE(m.play_wave(wav, false)) << (traces.empty() ? "" : traces.back());
        EXPECT_TRUE(m.wave_playing());
        m.wait_sounds(3000);
        EXPECT_FALSE(m.wave_playing());
    }
    std::vector<bool> out = loud_frames(output);
    EXPECT_NEAR(static_cast<double>(count_loud(out)), frames, frames * 0.02);
    EXPECT_EQ(bursts(out, kRate / 10), 1);
}

TEST_F(MixerTest, AWaveReplacesTheOneStillPlaying) {
    const int frames = kRate; // a second each
    std::string a = dir.write("a.wav", wave_file(frames));
    std::string b = dir.write("b.wav", wave_file(frames));
    {
        audio::Mixer m(tracer());
        ASSERT_TRUE(m.play_wave(a, false));
        // The second comes once a tenth of a second of the first has reached the device.
        const size_t some = kRate / 10;
        for (int i = 0; i < 1000 && count_loud(loud_frames(output)) < some; ++i) sleep_ms(10);
        ASSERT_GE(count_loud(loud_frames(output)), some);
        ASSERT_TRUE(m.play_wave(b, false));
        m.wait_sounds(3000);
    }
    // Both together would last two seconds; the first is cut short by the second.
    size_t loud = count_loud(loud_frames(output));
    EXPECT_GT(loud, static_cast<size_t>(frames));
    EXPECT_LT(loud, static_cast<size_t>(frames) * 3 / 2);
}

// A closing doll waits for its last sounds only so long.
TEST_F(MixerTest, WaitingForTheSoundsEndsAtItsBound) {
    std::string wav = dir.write("long.wav", wave_file(kRate * 5));
    audio::Mixer m(tracer());
    ASSERT_TRUE(m.play_wave(wav, true));
    auto t0 = std::chrono::steady_clock::now();
    m.wait_sounds(200);
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_TRUE(m.wave_playing());
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

TEST_F(MixerTest, AMidiFileReachesTheOutputThroughTheSoundFont) {
    if (audio::midi_sound_font().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
    std::string mid = dir.write("note.mid", midi_file());
    {
        audio::Mixer m(tracer());
        ASSERT_TRUE(m.play_media(mid, false)) << (traces.empty() ? "" : traces.back());
        EXPECT_TRUE(m.sound_playing());
        m.wait_sounds(8000); // the synthesizer lets the note ring out for a few seconds
        EXPECT_FALSE(m.sound_playing());
    }
    EXPECT_GT(count_loud(loud_frames(output)), static_cast<size_t>(kRate / 10));
}

TEST_F(MixerTest, MusicComesRoundAgainAndMutingSilencesItAtOnce) {
    // A tenth of a second of tone, then a tenth of silence.
    std::string wav = dir.write("beat.wav", wave_file(kRate / 5, 8000, kRate / 10));
    size_t muted_at = 0;
    {
        audio::Mixer m(tracer());
        ASSERT_TRUE(m.play_media(wav, true));
        EXPECT_TRUE(m.music_playing());
        // A one-off media sound has no room while the music plays.
        EXPECT_FALSE(m.play_media(wav, false));
        // The device's own pace decides, not the wall clock of a busy machine.
        wait_for_frames(kRate);
        m.set_muted(true);
        muted_at = loud_frames(output).size();
        wait_for_frames(muted_at + kRate / 2);
        EXPECT_TRUE(m.music_playing()) << "muted music goes on silently";
    }
    std::vector<bool> out = loud_frames(output);
    EXPECT_GE(bursts(out, kRate / 20), 4) << "the music started again after its end";
    // What the device had taken before the mute may still come out; a little later, nothing.
    EXPECT_EQ(count_loud(out, muted_at + kRate / 5), 0u);
}

TEST_F(MixerTest, NoAudioIsOneTraceLineAndNothingPlays) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string wav = dir.write("tone.wav", wave_file(100));
    audio::Mixer m(tracer());
    EXPECT_FALSE(m.play_wave(wav, false));
    EXPECT_FALSE(m.play_media(wav, true));
    EXPECT_FALSE(m.play_wave(wav, true));
    m.wait_sounds(10000); // returns at once: nothing plays
    EXPECT_FALSE(m.open());
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("no device"), std::string::npos) << traces[0];
}

TEST_F(MixerTest, FilesThatAreNotSoundPlayNothing) {
    std::string junk = dir.write("junk.wav", std::string("RIFF but not a wave"));
    audio::Mixer m(tracer());
    EXPECT_FALSE(m.play_wave(junk, false));
    EXPECT_FALSE(m.play_media(junk, true));
    EXPECT_FALSE(m.play_wave(dir.path + "/missing.wav", false));
    EXPECT_FALSE(m.play_wave(dir.path, false)) << "a folder is not a sound";
    EXPECT_FALSE(m.wave_playing());
    EXPECT_FALSE(m.music_playing());
}

} // namespace
} // namespace tolven::test
