// The host of tolven-cli play: the headless host, with the doll's sound, music and mascot
// requests shown as lines (--trace), played through the real mixer (--audio) and handed to a
// desktop mascot (--mascot).
#pragma once

#include <memory>
#include <string>

#include "platform/headless_host.h"

namespace tolven::audio {
class Mixer;
}

namespace tolven::cli {

class PlayHost : public HeadlessHost {
  public:
    // `trace`: "sound NAME", "music NAME", "stop music", "mascot TEXT" on standard output.
    // `audio`: the real mixer plays (its trace lines go to standard error). `mascot`: texts
    // go to the SSTP client.
    PlayHost(bool trace, bool audio, bool mascot);
    ~PlayHost() override;

    bool play_wave(const std::string& path, bool wait) override;
    bool play_media(const std::string& path, bool loop) override;
    void wait_sounds(uint32_t max_ms) override;
    bool tell_mascot(const std::string& text) override;

  private:
    bool trace_, mascot_;
    std::unique_ptr<audio::Mixer> mixer_;
};

} // namespace tolven::cli
