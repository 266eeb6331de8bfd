// The sound player behind the mixer facade (mixer.h): the interface that the player library
// (tolven-audio-sdl.so, SDL2_mixer with FluidSynth) implements.
//
// The library is opened with dlopen the first time a sound is to be played, so the programs
// and commands that play nothing never load the audio stack. It exports one function,
// kPlayerFactory, which makes a player for the interface version it was built with.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace tolven::audio {

// Raised whenever Player changes; a library built for another version makes no player.
inline constexpr int32_t kPlayerInterface = 1;

// The library's file name and the name of its one exported function.
inline constexpr const char* kPlayerLibrary = "tolven-audio-sdl.so";
inline constexpr const char* kPlayerFactory = "tolven_audio_player_create";

// Files larger than this play nothing: a doll's sound is a few megabytes at most, and a
// wave is held in memory whole.
inline constexpr int64_t kMaxMediaBytes = 64 << 20;

// What Mixer forwards; the calls mean what Mixer's calls of the same names mean.
class Player {
  public:
    virtual ~Player() = default;
    virtual bool open() = 0;
    virtual bool play_wave(const std::string& path, bool wait) = 0;
    virtual bool play_media(const std::string& path, bool loop) = 0;
    virtual void wait_sounds(uint32_t max_ms) = 0;
    virtual void set_muted(bool muted) = 0;
    virtual bool wave_playing() const = 0;
    virtual bool sound_playing() const = 0;
    virtual bool music_playing() const = 0;
};

// The exported function: puts into `out` a new player that traces through `trace`, or
// nothing when `version` is not the library's kPlayerInterface.
using PlayerFactory = void (*)(int32_t version, std::function<void(const std::string&)> trace,
                               std::unique_ptr<Player>* out);

// The sound font for MIDI: the environment's SDL_SOUNDFONTS when set, else the larger
// General MIDI font of Debian's fluid-soundfont-gm when installed, else timgm6mb-soundfont's.
// Empty when none is there. Cannot fail.
inline std::string midi_sound_font() {
    const char* env = std::getenv("SDL_SOUNDFONTS");
    if (env && *env) return env;
    for (const char* font :
         {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
        if (access(font, R_OK) == 0) return font;
    return {};
}

} // namespace tolven::audio
