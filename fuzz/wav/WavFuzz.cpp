// libFuzzer target: any bytes as a WAV sound effect.
#include <cstdint>
#include <cstdlib>

#include "platform/audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto sound = platform::parseWav(data, size);
    // Never more samples than the bytes could hold (8-bit mono is one byte a sample).
    if (sound && (sound->rate < 1000 || sound->rate > 192000 || sound->samples.size() > size))
        std::abort();
    return 0;
}
