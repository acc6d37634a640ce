#pragma once
// Writes small Ogg Vorbis files for the tests and decodes them back to the bytes a player
// must produce.
#include <cstdint>
#include <string>
#include <vector>

namespace audio::testing {

// Encodes `frames` frames of a non-silent tone sweep; returns false if encoding failed. Files of
// different serial numbers joined end to end make a chained stream.
bool writeOgg(const std::string& path, int channels, int rate, int frames, int serial = 12345);
// Every decoded byte (16-bit signed little-endian, interleaved), as vorbisfile gives them.
std::vector<std::uint8_t> decodeOgg(const std::string& path);

}  // namespace audio::testing
