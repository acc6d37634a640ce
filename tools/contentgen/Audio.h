// Synthesised sound effects and composed music.
#pragma once

#include <cstdint>
#include <vector>

#include "Output.h"

namespace contentgen {

// The 24 effects under sfx/, 16-bit PCM WAV.
void writeSounds(Output& out);
// slowepic.ogg, the battle tracks under Music/ and Music/music.txt.
void writeMusic(Output& out);

// Encodes interleaved stereo float samples (-1..1) as Ogg Vorbis; deterministic.
std::vector<unsigned char> encodeVorbis(const std::vector<float>& left, const std::vector<float>& right,
                                        int rate, float quality, int serial);

}  // namespace contentgen
