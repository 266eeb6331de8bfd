// The real sound player: SDL2_mixer behind the host's media calls.
//
// Waves are decoded into memory and kept (a small cache keyed by path, size and time), so a
// repeated "sound" starts at once and an extracted copy may be deleted while it plays. Other
// media stream through the mixer's one music stream: MIDI through FluidSynth with a General
// MIDI sound font, and whatever else the mixer reads (Ogg, MP3, FLAC, module files). The music
// has the stream first; a one-off media sound uses it only while no music plays.
//
// The player itself is a library of its own (player.h), loaded and its device opened at the
// first request that plays something; a missing library counts as a missing device. Having
// none (a server, CI) is normal: the failure is traced once and every later request plays
// nothing at once. Not thread-safe: one
// thread (the viewer's) makes every call; the mixer's own thread touches no doll state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/player.h"

namespace tolven::audio {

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
    void trace(const std::string& line);

    std::function<void(const std::string&)> trace_;
    bool tried_ = false, opened_ = false, muted_ = false;
    std::unique_ptr<Player> player_; // made by the library once it is loaded
};

} // namespace tolven::audio
