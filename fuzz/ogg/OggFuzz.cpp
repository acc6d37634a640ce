// libFuzzer target: any bytes as a music track, through the real Ogg Vorbis decoder and the
// music player's fills, looping and not, across several half changes.
#include <cstdint>
#include <cstdlib>

#include "../common/Scratch.h"
#include "audio/MusicPlayer.h"
#include "platform/testing/RecordingAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = fuzzing::scratch("track.ogg");
    fuzzing::writeScratch(input, data, size);
    platform::testing::RecordingAudio out;
    audio::MusicPlayer player;
    player.init(out);
    if (!player.open(input))
        return 0;
    auto& stream = *out.log->streams.back();
    if (stream.data.size() != audio::MusicPlayer::kBufferSize || stream.channels < 1)
        std::abort();
    player.play(size % 2 == 0);
    for (int change = 0; change < 4; ++change) {
        stream.cursor = change % 2 == 0 ? audio::MusicPlayer::kHalfSize + 4 : 4;
        player.update();
    }
    player.close();
    return 0;
}
