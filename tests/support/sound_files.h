// Sound files written by the tests, and reading what SDL's disk audio driver wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolven::test {

using Bytes = std::vector<uint8_t>;

inline constexpr int kTestRate = 44100; // the rate the player opens the device at

// A 16-bit stereo wave of `frames` frames at kTestRate: a square wave of `amplitude` for the
// first `tone_frames` frames (all of them when negative), silence after.
Bytes wave_file(int frames, int amplitude = 8000, int tone_frames = -1);

// A one-track MIDI file: middle C on a piano for half a second.
Bytes midi_file();

// Per frame of a 16-bit stereo raw file (what the disk driver writes): whether either channel
// is not silent. Empty when the file cannot be read.
std::vector<bool> loud_frames(const std::string& path);

// The loud frames among frames [from, to).
size_t count_loud(const std::vector<bool>& frames, size_t from = 0, size_t to = SIZE_MAX);

// The number of runs of loud frames at least `gap` silent frames apart.
int bursts(const std::vector<bool>& frames, size_t gap);

} // namespace tolven::test
