// The mixer facade: loads the player library at the first request that plays something and
// forwards every call to it.
#include "audio/mixer.h"

#include "platform/module_open.h"

namespace tolven::audio {

namespace {

// The library's factory, loading it on the first call; none when no library loads. The
// library stays loaded to the end of the process (its threads and exit handlers may run).
PlayerFactory player_factory(std::string* problem) {
    static const ModuleSymbol found = module_symbol(
        kPlayerLibrary, kPlayerFactory, [](void*) { return true; }, " has no player");
    if (!found.address) *problem = found.failure;
    return reinterpret_cast<PlayerFactory>(found.address);
}

} // namespace

Mixer::Mixer(std::function<void(const std::string&)> trace) : trace_(std::move(trace)) {}

Mixer::~Mixer() = default;

void Mixer::trace(const std::string& line) {
    if (trace_) trace_(line);
}

bool Mixer::open() {
    if (tried_) return opened_;
    tried_ = true;
    std::string problem;
    if (PlayerFactory make = player_factory(&problem)) {
        make(kPlayerInterface, trace_, &player_);
        if (!player_) problem = std::string(kPlayerLibrary) + " is of another version";
    }
    if (!player_) {
        trace("audio: no player (" + problem + "), playing without sound");
        return false;
    }
    player_->set_muted(muted_);
    opened_ = player_->open();
    return opened_;
}

bool Mixer::play_wave(const std::string& path, bool wait) {
    if (path.empty() && !opened_) return false; // nothing plays that could be stopped
    return open() && player_->play_wave(path, wait);
}

bool Mixer::play_media(const std::string& path, bool loop) {
    if (path.empty() && !opened_) return false;
    return open() && player_->play_media(path, loop);
}

void Mixer::wait_sounds(uint32_t max_ms) {
    if (opened_) player_->wait_sounds(max_ms);
}

void Mixer::set_muted(bool muted) {
    muted_ = muted;
    if (player_) player_->set_muted(muted);
}

bool Mixer::wave_playing() const {
    return opened_ && player_->wave_playing();
}

bool Mixer::sound_playing() const {
    return opened_ && player_->sound_playing();
}

bool Mixer::music_playing() const {
    return opened_ && player_->music_playing();
}

} // namespace tolven::audio
