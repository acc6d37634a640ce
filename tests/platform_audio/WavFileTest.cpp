#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putTag(Bytes& b, const char* t) {
    b.insert(b.end(), t, t + 4);
}

// A RIFF file with the given format fields, optional extra chunk before the data, and data bytes;
// `dataLen` overrides the data chunk's stated length.
Bytes wav(int tag, int channels, int rate, int bits, const Bytes& data, std::int64_t dataLen = -1,
          const Bytes& extraChunk = {}) {
    Bytes b;
    putTag(b, "RIFF");
    put32(b, 0);  // patched below
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bits / 8);
    put16(b, channels * bits / 8);
    put16(b, bits);
    b.insert(b.end(), extraChunk.begin(), extraChunk.end());
    putTag(b, "data");
    put32(b, dataLen < 0 ? static_cast<std::uint32_t>(data.size()) : static_cast<std::uint32_t>(dataLen));
    b.insert(b.end(), data.begin(), data.end());
    const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + i] = (riff >> (8 * i)) & 0xFF;
    return b;
}

TEST(WavFile, ReadsPcmAndMixesStereoDown) {
    // 16-bit mono: 1000, -1000, 32767
    const Bytes mono = wav(1, 1, 22050, 16, {0xE8, 0x03, 0x18, 0xFC, 0xFF, 0x7F});
    auto m16 = platform::parseWav(mono.data(), mono.size());
    ASSERT_TRUE(m16);
    EXPECT_EQ(m16->rate, 22050);
    EXPECT_EQ(m16->samples, (std::vector<std::int16_t>{1000, -1000, 32767}));

    // 8-bit stereo: (255, 1) mixes to about 0; (200, 200) to +72 * 256; a trailing half frame is dropped.
    Bytes f = wav(1, 2, 11025, 8, {255, 1, 200, 200, 7});
    auto s8 = platform::parseWav(f.data(), f.size());
    ASSERT_TRUE(s8);
    EXPECT_EQ(s8->samples, (std::vector<std::int16_t>{0, 72 * 256}));

    // An odd-sized chunk before the data is skipped with its pad byte.
    Bytes odd = wav(1, 1, 8000, 16, {0x10, 0x00}, -1, {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
    auto o = platform::parseWav(odd.data(), odd.size());
    ASSERT_TRUE(o);
    EXPECT_EQ(o->samples, (std::vector<std::int16_t>{16}));

    // A data size past the end of the file keeps the samples that are there.
    Bytes longer = wav(1, 1, 8000, 16, {0x01, 0x00, 0x02, 0x00}, 1000);
    auto l = platform::parseWav(longer.data(), longer.size());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->samples.size(), 2u);
}

TEST(WavFile, RefusesWhatItCannotPlay) {
    const Bytes ok = wav(1, 1, 8000, 16, {0, 0, 1, 0});
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not riff", Bytes(ok.begin() + 4, ok.end())},
        {"header only", Bytes(ok.begin(), ok.begin() + 12)},
        {"cut inside fmt", Bytes(ok.begin(), ok.begin() + 30)},
        {"compressed", wav(2, 1, 8000, 16, {0, 0})},
        {"24-bit", wav(1, 1, 8000, 24, {0, 0, 0})},
        {"six channels", wav(1, 6, 8000, 16, Bytes(12, 0))},
        {"rate 0", wav(1, 1, 0, 16, {0, 0})},
        {"huge chunk", wav(1, 1, 8000, 16, {0, 0}, -1, {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        // Copied to an exact-size heap block so that any read past the end is caught.
        std::vector<std::uint8_t> exact(c.bytes);
        EXPECT_FALSE(platform::parseWav(exact.data(), exact.size())) << c.what;
    }
    EXPECT_FALSE(platform::loadWav(::testing::TempDir() + "velmora_no_such.wav"));
    EXPECT_FALSE(platform::loadWav(::testing::TempDir()));

    const std::string path = ::testing::TempDir() + "velmora_ok.wav";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ok.data()), ok.size());
    auto loaded = platform::loadWav(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->samples, (std::vector<std::int16_t>{0, 1}));
}

}  // namespace
