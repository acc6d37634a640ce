/*
 * Reads each sound effect WAV with a small RIFF chunk parser and checks that it is 16-bit PCM at
 * 44100 or 22050 Hz and lasts at least 20 ms. Its peak must lie between 0.3 and 0.999, it must end
 * near silence, and it must differ from every other effect. The parser walks the chunks after the
 * 12-byte RIFF/WAVE header, taking format fields from the fmt chunk and first-channel samples from
 * a data chunk that follows it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "ContentFiles.h"

using namespace content_test;

namespace {

struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<float> samples;  // first channel
};

// Builds a little-endian value from n bytes, starting at the highest byte; the bytes 0x44 0xAC
// 0x00 0x00 give 0xAC44, which is 44100.
unsigned le(const std::vector<unsigned char>& b, std::size_t at, int n) {
    unsigned v = 0;
    for (int k = n - 1; k >= 0; --k) {
        v = (v << 8) | b[at + std::size_t(k)];
    }
    return v;
}

std::optional<Wav> parseWav(const std::vector<unsigned char>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    Wav w;
    bool haveFormat = false, haveData = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const unsigned size = le(b, at + 4, 4);
        // A chunk that claims more bytes than remain makes the whole file unreadable.
        if (at + 8 + size > b.size()) {
            return std::nullopt;
        }
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) {
            w.format = int(le(b, at + 8, 2));
            w.channels = int(le(b, at + 10, 2));
            w.rate = int(le(b, at + 12, 4));
            // Field offsets inside the fmt chunk body are format tag 0, channels 2, sample rate 4
            // and bits per sample 14.
            w.bits = int(le(b, at + 22, 2));
            haveFormat = true;
        } else if (std::memcmp(&b[at], "data", 4) == 0 && haveFormat && w.bits == 16 && w.channels > 0) {
            // Each frame is 2 bytes per channel, so stepping by a whole frame keeps the first
            // channel's sample; the k + 1 < size test stops before a trailing half sample.
            for (std::size_t k = 0; k + 1 < size; k += 2 * std::size_t(w.channels)) {
                w.samples.push_back(float(std::int16_t(le(b, at + 8 + k, 2))) / 32768.0f);
            }
            haveData = true;
        }
        // RIFF pads odd-sized chunks to an even length, so a 7-byte chunk advances 8 + 7 + 1 = 16
        // bytes.
        at += 8 + size + (size & 1);
    }
    return haveFormat && haveData ? std::optional<Wav>(w) : std::nullopt;
}

}  // namespace

TEST(SoundFiles, EveryEffectIsAudible16BitPcm) {
    std::vector<std::string> names;
    for (const char* rifle : {"assaultrifle", "reconrifle", "supportrifle"}) {
        for (int k = 0; k < 3; ++k) {
            names.push_back(rifle + std::to_string(k));
        }
    }
    for (int k = 0; k < 4; ++k) {
        names.push_back("bulletwhiz" + std::to_string(k));
    }
    for (const char* n : {"mortarlaunch", "shellimpact", "bullethit", "grenade0", "grenade1", "grenade2",
                          "smokegrenade", "button", "parachute", "flagcapture"}) {
        names.push_back(n);
    }
    // Nine rifle shots, four whizzes and ten single effects.
    ASSERT_EQ(names.size(), 23u);
    std::vector<std::vector<float>> all;
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        const auto bytes = readFile("sfx/" + n + ".wav");
        ASSERT_TRUE(bytes.has_value()) << "missing";
        const auto wav = parseWav(*bytes);
        ASSERT_TRUE(wav.has_value()) << "not a readable WAV";
        EXPECT_EQ(wav->format, 1) << "PCM";
        EXPECT_EQ(wav->bits, 16);
        EXPECT_TRUE(wav->rate == 44100 || wav->rate == 22050);
        // rate / 50 samples is 20 ms: 882 samples at 44100 Hz or 441 at 22050 Hz.
        ASSERT_GT(wav->samples.size(), std::size_t(wav->rate) / 50) << "at least 20 ms";
        float peak = 0;
        for (float s : wav->samples) {
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(peak, 0.3f) << "audible";
        EXPECT_LT(peak, 0.999f) << "not clipped";
        // Ends in silence, so stopping the voice does not click.
        EXPECT_LT(std::abs(wav->samples.back()), 0.01f);
        all.push_back(wav->samples);
    }
    // Every variation is its own sound.
    for (std::size_t a = 0; a < all.size(); ++a) {
        for (std::size_t b = a + 1; b < all.size(); ++b) {
            EXPECT_NE(all[a], all[b]) << names[a] << " and " << names[b] << " are the same";
        }
    }
}
