#pragma once
// Reads RIFF WAVE files with PCM samples (8-bit unsigned or 16-bit signed, mono or stereo).
// The files are outside input: every size and offset is checked against the bytes present.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MonoSound {
    int rate = 0;
    std::vector<std::int16_t> samples;  // stereo is mixed down: a positional source is a point
};

std::optional<MonoSound> parseWav(const std::uint8_t* data, std::size_t size);
// nullopt when the file cannot be read, is not a regular file, is larger than 64 MiB, or does
// not parse.
std::optional<MonoSound> loadWav(const std::string& path);

}  // namespace platform
