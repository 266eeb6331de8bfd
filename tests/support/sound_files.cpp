/*
 * Builds small sound files in memory and measures recorded raw audio. loud_frames turns a
 * recording into one flag per frame, which count_loud and bursts then take, so their positions and
 * gaps are in frames, not bytes or samples.
 */
#include "support/sound_files.h"

#include <fstream>
#include <iterator>

namespace tolven::test {

namespace {

void le16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void le32(Bytes& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

void tag(Bytes& b, const char* s) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
}

} // namespace

Bytes wave_file(int frames, int amplitude, int tone_frames) {
    if (tone_frames < 0) tone_frames = frames;
    Bytes b;
    // A frame is two 16-bit channels, 4 bytes; the RIFF size adds the 36 header bytes that follow
    // its own field.
    const uint32_t data = static_cast<uint32_t>(frames) * 4;
    tag(b, "RIFF");
    le32(b, 36 + data);
    tag(b, "WAVE");
    tag(b, "fmt ");
    le32(b, 16);
    le16(b, 1); // PCM
    le16(b, 2);
    le32(b, kTestRate);
    le32(b, kTestRate * 4);
    le16(b, 4);
    le16(b, 16);
    tag(b, "data");
    le32(b, data);
    for (int i = 0; i < frames; ++i) {
        // The sign flips every 50 frames, so a period is 100 frames: 441 Hz at kTestRate.
        int v = i < tone_frames ? ((i / 50) % 2 ? amplitude : -amplitude) : 0;
        for (int ch = 0; ch < 2; ++ch) le16(b, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return b;
}

Bytes midi_file() {
    return {'M',  'T',  'h',  'd', 0, 0, 0, 6,  0, 0, 0, 1, 0, 96, // format 0, one track, 96 a beat
            'M',  'T',  'r',  'k', 0, 0, 0, 15,                    // the track's 15 bytes:
            0x00, 0xC0, 0x00,                                      // piano
            0x00, 0x90, 60,   110,                                 // note on
            0x60, 0x80, 60,   0,                                   // a beat later, note off
            0x00, 0xFF, 0x2F, 0x00};                               // end of track
}

std::vector<bool> loud_frames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Integer division drops a trailing partial frame: 10 bytes give 2 frames.
    std::vector<bool> out(raw.size() / 4);
    for (size_t f = 0; f < out.size(); ++f) {
        const char* p = raw.data() + 4 * f;
        out[f] = p[0] || p[1] || p[2] || p[3];
    }
    return out;
}

size_t count_loud(const std::vector<bool>& frames, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < frames.size() && i < to; ++i) n += frames[i];
    return n;
}

int bursts(const std::vector<bool>& frames, size_t gap) {
    int n = 0;
    // Starting at gap lets a loud first frame count as a burst. With gap 2, loud, quiet, loud,
    // quiet, quiet, loud gives 2: the single quiet frame does not split the first run.
    size_t quiet = gap;
    for (bool loud : frames) {
        if (loud) {
            if (quiet >= gap) ++n;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return n;
}

} // namespace tolven::test
