// The real sound player: SDL2_mixer behind the host's media calls.
//
// Waves are decoded into memory and kept (a small cache keyed by path, size and time), so a
// repeated "sound" starts at once and an extracted copy may be deleted while it plays. Other
// media stream through the mixer's one music stream: MIDI through FluidSynth with a General
// MIDI sound font, and whatever else the mixer reads (Ogg, MP3, FLAC, module files). The music
// has the stream first; a one-off media sound uses it only while no music plays.
//
// The device is opened at the first request. Having none (a server, CI) is normal: the
// failure is traced once and every later request plays nothing at once. Not thread-safe: one
// thread (the viewer's) makes every call; the mixer's own thread touches no doll state.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace tolven::audio {

// Files larger than this play nothing: a doll's sound is a few megabytes at most, and a
// wave is held in memory whole.
inline constexpr int64_t kMaxMediaBytes = 64 << 20;

// The sound font for MIDI: the environment's SDL_SOUNDFONTS when set, else the larger
// General MIDI font of Debian's fluid-soundfont-gm when installed, else timgm6mb-soundfont's.
// Empty when none is there. Cannot fail.
std::string midi_sound_font();

class Mixer {
  public:
    // `trace` receives diagnostic lines (device failures, files that cannot be played).
    explicit Mixer(std::function<void(const std::string&)> trace = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The host's media calls (platform/host.h): a wave replacing the playing one, empty
    // stops; media with `loop` as the music, without as the one-off sound, empty stops it.
    // False when nothing plays.
    bool play_wave(const std::string& path, bool wait);
    bool play_media(const std::string& path, bool loop);
    // Waits until the wave and the one-off sound have ended, at most `max_ms`. Returns at
    // once while muted. Cannot fail.
    void wait_sounds(uint32_t max_ms);

    // Muting keeps everything running silently, so unmuting brings back the music.
    void set_muted(bool muted);
    bool muted() const { return muted_; }

    // Opens the device when not yet tried; true when audio is there.
    bool open();
    // True while the wave, the one-off sound or the music is playing.
    bool wave_playing() const;
    bool sound_playing() const;
    bool music_playing() const;

  private:
    struct CachedWave {
        std::string path;
        int64_t size = 0, mtime_ns = 0;
        Mix_Chunk* chunk = nullptr;
        uint64_t bytes = 0;
    };

    Mix_Chunk* wave_chunk(const std::string& path);
    void trace(const std::string& line);
    void apply_volume();
    void stop_stream();

    std::function<void(const std::string&)> trace_;
    bool tried_ = false, opened_ = false, muted_ = false;
    std::list<CachedWave> waves_; // most recently used first
    uint64_t cached_bytes_ = 0;
    Mix_Chunk* playing_wave_ = nullptr;
    Mix_Music* stream_ = nullptr; // what plays on the music stream
    bool stream_is_music_ = false;
};

} // namespace tolven::audio
