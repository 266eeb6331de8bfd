// The mixer facade: loads the player library at the first request that plays something and
// forwards every call to it.
#include "audio/mixer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace tolven::audio {

namespace {

// The folder of the running program, empty when it cannot be told.
std::string program_folder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Where the library may lie, in the order tried: beside the program (a build folder), the
// library folder of the tree the program is installed in (wherever that tree was moved), the
// build folder it was built in (the tests and benchmarks), the installed library folder.
std::vector<std::string> library_candidates() {
    std::vector<std::string> out;
    std::string here = program_folder();
    if (!here.empty()) out.push_back(here + "/" + kPlayerLibrary);
#if defined(TOLVEN_AUDIO_RELATIVE_DIR)
    if (!here.empty())
        out.push_back(here + "/../" + TOLVEN_AUDIO_RELATIVE_DIR + "/" + kPlayerLibrary);
#endif
#if defined(TOLVEN_AUDIO_BUILD_DIR)
    out.push_back(std::string(TOLVEN_AUDIO_BUILD_DIR) + "/" + kPlayerLibrary);
#endif
#if defined(TOLVEN_AUDIO_INSTALL_DIR)
    out.push_back(std::string(TOLVEN_AUDIO_INSTALL_DIR) + "/" + kPlayerLibrary);
#endif
    return out;
}

// The library's factory, loading it on the first call; none when no library loads. The
// library stays loaded to the end of the process (its threads and exit handlers may run).
PlayerFactory player_factory(std::string* problem) {
    static PlayerFactory factory = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        for (const std::string& path : library_candidates()) {
            if (access(path.c_str(), R_OK) != 0) continue;
            void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!lib) {
                const char* e = dlerror();
                failure = e ? e : path;
                continue;
            }
            factory = reinterpret_cast<PlayerFactory>(dlsym(lib, kPlayerFactory));
            if (factory) break;
            failure = path + " has no player";
        }
        if (!factory && failure.empty()) failure = std::string(kPlayerLibrary) + " not found";
    }
    if (!factory) *problem = failure;
    return factory;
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
