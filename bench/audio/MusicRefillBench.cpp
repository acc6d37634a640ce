// What one music refill costs the frame that does it: decoding a 655,360-byte half of a
// 44.1 kHz stereo track.
#include <benchmark/benchmark.h>

#include <string>

#include "../../tests/audio/OggFile.h"
#include "audio/MusicPlayer.h"
#include "platform/testing/RecordingAudio.h"

namespace {

void refillHalf(benchmark::State& state) {
    const std::string path = "/tmp/velmora_bench_track.ogg";
    // The track is 20 seconds of 44.1 kHz stereo (44100 × 20 frames on 2 channels), long enough
    // that each timed refill decodes fresh data.
    if (!audio::testing::writeOgg(path, 2, 44100, 44100 * 20)) {
        state.SkipWithError("could not write the track");
        return;
    }
    platform::testing::RecordingAudio out;
    audio::MusicPlayer player;
    player.init(out);
    if (!player.open(path)) {
        state.SkipWithError("could not open the track");
        return;
    }
    player.play(true);
    // The stream that play() opened last is the one the player fills.
    auto& stream = *out.log->streams.back();
    int half = 0;
    for (auto _ : state) {
        half = 1 - half;
        // Each iteration puts the cursor in the other half, so each update() finds one half played
        // and refills it.
        stream.cursor = half ? audio::MusicPlayer::kHalfSize : 0;
        player.update();
    }
    // Each iteration counts as one refilled half of kHalfSize bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(audio::MusicPlayer::kHalfSize));
}
BENCHMARK(refillHalf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
