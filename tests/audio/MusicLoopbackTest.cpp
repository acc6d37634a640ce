// The music player on the real OpenAL stream, mixed into memory: the refills keep pace with the
// play cursor and a looping track never falls silent across half changes and its own end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "OggFile.h"
#include "audio/MusicPlayer.h"
#include "platform/audio/AudioDevices.h"

namespace {

TEST(MusicOnLoopback, LoopingTrackSoundsWithoutBreakAcrossHalvesAndItsEnd) {
    auto out = platform::openLoopbackAudio(44100);
    ASSERT_NE(out, nullptr);
    const std::string path = ::testing::TempDir() + "velmora_loop_44k.ogg";
    ASSERT_TRUE(audio::testing::writeOgg(path, 2, 44100, 44100 * 2));  // 2 s, under a 3.7 s half

    audio::MusicPlayer player;
    player.init(*out);
    ASSERT_TRUE(player.open(path));
    player.setVolume(1.0f);
    player.play(true);

    // 9 s in 50 ms frames: two and a half buffers, four ends of the track. Any gap would show
    // as a silent 5 ms stretch.
    const int frame = 2205, stretch = 220;
    std::vector<float> buf(frame * 2);
    double quietest = 1.0;
    int quietestAt = -1;
    for (int i = 0; i < 180; ++i) {
        player.update();
        out->render(buf.data(), frame);
        for (int s = 0; s + stretch <= frame; s += stretch) {
            double sum = 0.0;
            for (int k = 2 * s; k < 2 * (s + stretch); ++k)
                sum += static_cast<double>(buf[k]) * buf[k];
            const double rms = std::sqrt(sum / (2 * stretch));
            if (rms < quietest) {
                quietest = rms;
                quietestAt = i * frame + s;
            }
        }
    }
    std::printf("quietest 5 ms of 9 s of looping music: RMS %.4f (at frame %d)\n", quietest, quietestAt);
    EXPECT_GT(quietest, 0.05);
}

}  // namespace
