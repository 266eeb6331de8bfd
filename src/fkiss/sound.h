// Sound and music of the scripts: what "sound" and "music" ask of the host, and the part of
// closing a doll that lets its last sounds finish.
//
// The host plays; the runtime keeps what the order of requests depends on. A "sound" with a
// wave file replaces the wave still playing; any other file is the one-off media sound, which
// the next "sound" (wave or not) closes. "music" loops until other music starts or the doll
// closes. Sounds started while "end" runs are waited for before the doll's files go away,
// for at most kEndSoundWaitMs, so that a doll cannot keep a closing viewer alive.
#pragma once

#include <cstdint>
#include <string>

namespace tolven {

struct ScriptScene;

inline constexpr uint32_t kEndSoundWaitMs = 10000;

struct SoundState {
    int32_t music_state = 2;         // 1 while music plays, 2 otherwise
    bool media_sound_open = false;   // a one-off media sound was started and not closed
    bool wave_may_play = false;      // the last "sound" ran outside "end"
    bool end_sounds_pending = false; // a "sound" ran while "end" ran: closing waits for it
};

// True when the path's extension (after its last '.') is "wav" in any letter case.
bool is_wave_path(const std::string& path);

// The "sound" action with a resolved path; an empty path (a name that was not found or not
// allowed) plays nothing. Cannot fail.
void play_sound(ScriptScene& st, const std::string& path);

// The "music" action: stops music that plays, then loops the file; an empty path only stops.
// Cannot fail.
void play_music(ScriptScene& st, const std::string& path);

// Stops the music when it plays. Cannot fail.
void stop_music(ScriptScene& st);

// Closes the one-off media sound when one is open. Cannot fail.
void close_sound_device(ScriptScene& st);

// After "end" has run, before the doll is freed: stops the music; stops the sounds unless
// the last one came from "end"; waits for the sounds started by "end" (at most
// kEndSoundWaitMs). Cannot fail.
void sound_close(ScriptScene& st);

} // namespace tolven
