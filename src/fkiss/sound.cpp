// Sound and music requests of the scripts, in the order the host must see them.
#include "fkiss/sound.h"

#include "fkiss/script_scene.h"
#include "model/text.h"
#include "model/trace.h"

namespace tolven {

bool is_wave_path(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot != std::string::npos && ascii_iequal(std::string_view(path).substr(dot + 1), "wav");
}

void close_sound_device(ScriptScene& st) {
    if (!st.runtime.sound.media_sound_open) return;
    st.runtime.sound.media_sound_open = false;
    st.host->play_media("", false);
}

void play_sound(ScriptScene& st, const std::string& path) {
    SoundState& s = st.runtime.sound;
    const bool sync = st.runtime.sound_sync_mode;
    s.wave_may_play = !sync;
    if (path.empty()) return;
    if (sync) s.end_sounds_pending = true;
    if (is_wave_path(path)) {
        close_sound_device(st);
        bool ok = st.host->play_wave(path, sync);
        if (sync) trace_printf(st.doll, "%d\n", ok ? 1 : 0);
        return;
    }
    close_sound_device(st);
    st.host->play_wave("", false);
    s.media_sound_open = st.host->play_media(path, false);
}

void stop_music(ScriptScene& st) {
    SoundState& s = st.runtime.sound;
    if (s.music_state != 1) return;
    s.music_state = 2;
    st.host->play_media("", true);
}

void play_music(ScriptScene& st, const std::string& path) {
    stop_music(st);
    if (path.empty()) return;
    if (st.host->play_media(path, true)) st.runtime.sound.music_state = 1;
}

void sound_close(ScriptScene& st) {
    SoundState& s = st.runtime.sound;
    stop_music(st);
    // A doll's sounds end with it, except the ones its "end" handlers asked for.
    if (s.wave_may_play) {
        st.host->play_wave("", false);
        close_sound_device(st);
    }
    if (s.end_sounds_pending) st.host->wait_sounds(kEndSoundWaitMs);
    s.end_sounds_pending = false;
    s.wave_may_play = false;
}

} // namespace tolven
