/*
 * Decodes the title track and every battle track in the play list with libvorbisfile, keeping only
 * the first channel as floats. Each track must last at least 90 seconds, be louder than silence
 * and loop without a click. The play list must hold at least four name and volume pairs and
 * nothing after them.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "ContentFiles.h"

using namespace content_test;

namespace {

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<float> left;
};

// Decodes the whole stream the way the game's player reads it: 16-bit little-endian signed.
std::optional<Decoded> decode(const std::string& rel) {
    OggVorbis_File vf;
    if (ov_fopen(dataPath(rel).c_str(), &vf) != 0) {
        return std::nullopt;
    }
    Decoded d;
    const vorbis_info* info = ov_info(&vf, -1);
    d.channels = info->channels;
    d.rate = info->rate;
    char buf[16384];
    int section = 0;
    long n = 0;
    // The arguments 0, 2, 1 ask for little-endian, 2-byte, signed samples; the call returns the
    // bytes read, 0 at the end of the stream and a negative code at a gap.
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) != 0) {
        if (n < 0) {
            continue;  // a gap in the stream brings no data
        }
        const auto* s = reinterpret_cast<const std::int16_t*>(buf);
        // Samples arrive interleaved by channel, and stepping by the channel count keeps the first
        // one, so a 4096-byte stereo block yields 1024 kept samples.
        for (long k = 0; k < n / 2; k += d.channels) {
            d.left.push_back(float(s[k]) / 32768.0f);
        }
    }
    ov_clear(&vf);
    return d;
}

void expectLoopingTrack(const std::string& rel) {
    SCOPED_TRACE(rel);
    const auto d = decode(rel);
    ASSERT_TRUE(d.has_value()) << "does not open as Ogg Vorbis";
    ASSERT_GT(d->rate, 0);
    // Kept samples per channel divided by the rate gives the length in seconds.
    EXPECT_GE(double(d->left.size()) / double(d->rate), 90.0) << "at least 90 s";
    double energy = 0;
    std::vector<float> steps;
    for (std::size_t k = 0; k + 1 < d->left.size(); ++k) {
        energy += double(d->left[k]) * d->left[k];
        steps.push_back(std::abs(d->left[k + 1] - d->left[k]));
    }
    const double rms = std::sqrt(energy / double(d->left.size()));
    EXPECT_GT(rms, 0.05) << "music, not silence";
    // The jump from the last sample back to the first must be an ordinary step of the music.
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 999 / 1000), steps.end());
    const float typical = steps[steps.size() * 999 / 1000];
    // The jump from the last sample back to the first may be no larger than that percentile step.
    EXPECT_LE(std::abs(d->left.front() - d->left.back()), typical) << "the loop clicks";
}

}  // namespace

TEST(MusicFiles, TitleMusicLoops) {
    expectLoopingTrack("slowepic.ogg");
}

TEST(MusicFiles, PlayListNamesBattleTracksThatLoop) {
    std::ifstream in(dataPath("Music/music.txt"));
    ASSERT_TRUE(in.good());
    int count = 0;
    ASSERT_TRUE(in >> count);
    EXPECT_GE(count, 4);
    for (int k = 0; k < count; ++k) {
        std::string name;
        double volume = 0;
        ASSERT_TRUE(in >> name >> volume) << "pair " << k;
        EXPECT_LE(name.size(), 127u);
        EXPECT_GT(volume, 0.0);
        EXPECT_LE(volume, 100.0);
        expectLoopingTrack(name);
    }
    std::string rest;
    // Extraction past the last pair must fail, so the file holds exactly count pairs.
    EXPECT_FALSE(in >> rest) << "more pairs than the count";
}
