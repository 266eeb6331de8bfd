#include "cli/play_host.h"

#include <cstdio>

#include "audio/mixer.h"
#include "model/text.h"
#include "platform/sstp.h"

namespace tolven::cli {

namespace {

// The last component of a path: the name the doll gave, without the folder it was found in.
std::string file_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A doll's text on one line: line breaks shown as the mascot gets them.
std::string one_line(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n')
            out += "\\n";
        else
            out += text[i];
    }
    return out;
}

} // namespace

PlayHost::PlayHost(bool trace, bool audio, bool mascot) : trace_(trace), mascot_(mascot) {
    if (audio)
        mixer_ = std::make_unique<audio::Mixer>([](const std::string& line) {
            std::fprintf(stderr, "tolven-cli: %s\n", line.c_str());
        });
}

PlayHost::~PlayHost() = default;

bool PlayHost::play_wave(const std::string& path, bool wait) {
    bool ok = HeadlessHost::play_wave(path, wait);
    if (trace_ && !path.empty())
        std::printf("sound %s\n", terminal_trace(file_name(path), false).c_str());
    return mixer_ ? mixer_->play_wave(path, wait) : ok;
}

bool PlayHost::play_media(const std::string& path, bool loop) {
    bool ok = HeadlessHost::play_media(path, loop);
    if (trace_ && !path.empty())
        std::printf("%s %s\n", loop ? "music" : "sound",
                    terminal_trace(file_name(path), false).c_str());
    else if (trace_ && loop)
        std::printf("stop music\n");
    return mixer_ ? mixer_->play_media(path, loop) : ok;
}

void PlayHost::wait_sounds(uint32_t max_ms) {
    HeadlessHost::wait_sounds(max_ms);
    if (mixer_) mixer_->wait_sounds(max_ms);
}

bool PlayHost::tell_mascot(const std::string& text) {
    HeadlessHost::tell_mascot(text);
    if (trace_) std::printf("mascot %s\n", terminal_text(one_line(cp932_to_utf8(text))).c_str());
    return mascot_ && sstp_send(text);
}

} // namespace tolven::cli
