#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "OggFile.h"
#include "audio/MusicPlayer.h"
#include "platform/testing/RecordingAudio.h"

namespace {

using audio::MusicPlayer;
using platform::testing::RecordingAudio;
using platform::testing::StreamRecord;
constexpr std::uint32_t kHalf = MusicPlayer::kHalfSize;
constexpr std::uint32_t kBuf = MusicPlayer::kBufferSize;

// Two tracks, mono 8 kHz: one shorter than a half, one longer than the whole buffer but ending
// before another half is needed.
class MusicPlayerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = ::testing::TempDir();
        shortPath = dir + "velmora_short.ogg";
        longPath = dir + "velmora_long.ogg";
        ASSERT_TRUE(audio::testing::writeOgg(shortPath, 1, 8000, 60000));
        ASSERT_TRUE(audio::testing::writeOgg(longPath, 1, 8000, 700000));
        shortPcm = audio::testing::decodeOgg(shortPath);
        longPcm = audio::testing::decodeOgg(longPath);
    }
    void SetUp() override {
        ASSERT_LT(shortPcm.size(), kHalf);
        ASSERT_GT(longPcm.size(), kBuf);
        ASSERT_LT(longPcm.size(), kBuf + kHalf);
        player.init(out);
    }
    StreamRecord& stream() { return *out.log->streams.back(); }
    // Moves the cursor into a half and runs one update.
    void crossInto(int half) {
        stream().cursor = half ? kHalf + 4 : 4;
        player.update();
    }
    // Whether [offset, offset + n) of the buffer holds the track continued without a gap, the
    // track's byte `from` sitting at `offset` and the track repeating after its end.
    static ::testing::AssertionResult holdsLoop(const StreamRecord& s, const std::vector<std::uint8_t>& pcm,
                                                std::uint32_t offset, std::uint32_t n, std::size_t from) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t want = pcm[(from + i) % pcm.size()];
            if (s.data[offset + i] != want)
                return ::testing::AssertionFailure()
                       << "byte " << offset + i << " is " << int(s.data[offset + i]) << ", track byte "
                       << (from + i) % pcm.size() << " is " << int(want);
        }
        return ::testing::AssertionSuccess();
    }
    static ::testing::AssertionResult silent(const StreamRecord& s, std::uint32_t offset, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i)
            if (s.data[offset + i] != 0)
                return ::testing::AssertionFailure() << "byte " << offset + i << " not 0";
        return ::testing::AssertionSuccess();
    }

    static inline std::string dir, shortPath, longPath;
    static inline std::vector<std::uint8_t> shortPcm, longPcm;
    RecordingAudio out;
    MusicPlayer player;
};

TEST(MusicVolume, MapsTheFactorOntoHundredthsOfADecibel) {
    const std::pair<float, int> cases[] = {
        {1.0f, 0},
        {0.6f, -799},
        {0.0f, -2000},
        {0.5f, -1000},
        {0.25f, -1500},
        // Out of range: held at full level and at -20 dB, never an overflowing conversion.
        {7e6f, 0},
        {-3e9f, -2000},
        {std::numeric_limits<float>::infinity(), 0},
        {-std::numeric_limits<float>::infinity(), -2000},
        {std::numeric_limits<float>::quiet_NaN(), -2000}};
    for (auto [v, want] : cases)
        EXPECT_EQ(MusicPlayer::volumeToHundredths(v), want) << v;
}

TEST_F(MusicPlayerTest, NothingHappensBeforeInitOrWithoutAStream) {
    MusicPlayer idle;
    EXPECT_FALSE(idle.open(shortPath));
    idle.play(true);
    idle.setVolume(0.5f);
    idle.update();
    idle.stop();
    idle.close();
    EXPECT_FALSE(idle.streamOpen());

    player.play(true);
    player.update();
    EXPECT_TRUE(out.log->streams.empty());
}

TEST_F(MusicPlayerTest, UnopenableFilesAreRefused) {
    EXPECT_FALSE(player.open(dir + "velmora_missing.ogg"));
    const std::string junk = dir + "velmora_junk.ogg";
    std::ofstream(junk) << "this is not an ogg stream at all";
    EXPECT_FALSE(player.open(junk));
    EXPECT_FALSE(player.open(dir));  // a directory
    out.failStreams = true;
    EXPECT_FALSE(player.open(shortPath));
    EXPECT_FALSE(player.streamOpen());
    player.play(true);
    player.update();
}

TEST_F(MusicPlayerTest, APipeNamedAsATrackIsRefusedWithoutWaiting) {
    const std::string fifo = dir + "velmora_music_fifo_" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto opening = std::async(std::launch::async, [&] { return player.open(fifo); });
    if (opening.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Waiting for a writer: be one, so the open gets an empty stream and the test can end.
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        ADD_FAILURE() << "open waited for a writer on a named pipe";
    }
    EXPECT_FALSE(opening.get());
    EXPECT_FALSE(player.streamOpen());
    ::unlink(fifo.c_str());
}

TEST_F(MusicPlayerTest, OpenFillsTheWholeBufferWithoutPlaying) {
    ASSERT_TRUE(player.open(longPath));
    StreamRecord& s = stream();
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.rate, 8000);
    ASSERT_EQ(s.data.size(), kBuf);
    EXPECT_TRUE(holdsLoop(s, longPcm, 0, kBuf, 0));
    EXPECT_FALSE(s.playing);
    player.setVolume(0.6f);
    EXPECT_EQ(s.volume, -799);
    player.play(true);
    EXPECT_TRUE(s.playing);
    player.stop();
    EXPECT_FALSE(s.playing);

    ASSERT_TRUE(player.open(shortPath));  // the previous stream goes
    EXPECT_FALSE(out.log->streams.front()->alive);
    EXPECT_EQ(stream().volume, 0);
}

TEST_F(MusicPlayerTest, RefillsTheHalfJustLeftWhenTheCursorCrosses) {
    ASSERT_TRUE(player.open(longPath));
    player.play(false);
    StreamRecord& s = stream();
    s.locks.clear();

    s.cursor = kHalf - 2;  // still in the first half
    player.update();
    EXPECT_TRUE(s.locks.empty());

    crossInto(1);
    ASSERT_EQ(s.locks.size(), 1u);
    EXPECT_EQ(s.locks[0], std::make_pair(0u, kHalf));
    // The track continues in half 0 and runs out there; the rest is silence.
    const std::uint32_t rest = static_cast<std::uint32_t>(longPcm.size() - kBuf);
    EXPECT_TRUE(holdsLoop(s, longPcm, 0, rest, kBuf));
    EXPECT_TRUE(silent(s, rest, kHalf - rest));

    player.update();  // same half: nothing
    EXPECT_EQ(s.locks.size(), 1u);

    crossInto(0);
    ASSERT_EQ(s.locks.size(), 2u);
    EXPECT_EQ(s.locks[1], std::make_pair(kHalf, kHalf));
    EXPECT_TRUE(silent(s, kHalf, kHalf));
    EXPECT_TRUE(s.playing) << "stops only at the second half change after the end";

    crossInto(1);
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(s.stops, 1);
}

TEST_F(MusicPlayerTest, LoopingTrackContinuesFromItsFirstSampleWithoutAGap) {
    ASSERT_TRUE(player.open(longPath));
    player.play(true);
    StreamRecord& s = stream();
    std::size_t played = kBuf;  // track bytes written so far
    for (int change = 0; change < 5; ++change) {
        const int left = change % 2;  // the half the cursor leaves
        crossInto(1 - left);
        EXPECT_TRUE(holdsLoop(s, longPcm, left * kHalf, kHalf, played)) << "change " << change;
        played += kHalf;
    }
    EXPECT_TRUE(s.playing);
    EXPECT_EQ(s.stops, 0);
}

TEST_F(MusicPlayerTest, ShortTrackRepeatsWithinTheFillWhenLooping) {
    ASSERT_TRUE(player.open(shortPath));
    StreamRecord& s = stream();
    const std::uint32_t n = static_cast<std::uint32_t>(shortPcm.size());
    EXPECT_TRUE(holdsLoop(s, shortPcm, 0, n, 0));
    EXPECT_TRUE(silent(s, n, kBuf - n)) << "until play() says it loops";

    player.play(true);
    EXPECT_TRUE(holdsLoop(s, shortPcm, 0, kBuf, 0));
    crossInto(1);
    crossInto(0);
    EXPECT_TRUE(holdsLoop(s, shortPcm, 0, kBuf, kBuf));
    EXPECT_TRUE(s.playing);
}

TEST_F(MusicPlayerTest, ChainedStreamEndsWhereALinkChangesTheFormat) {
    // The short track, then a second link: stereo at another rate, or the same format again.
    const std::string other = dir + "velmora_link_stereo.ogg";
    const std::string same = dir + "velmora_link_mono.ogg";
    ASSERT_TRUE(audio::testing::writeOgg(other, 2, 22050, 30000, 2));
    ASSERT_TRUE(audio::testing::writeOgg(same, 1, 8000, 60000, 3));
    const auto join = [&](const std::string& second, const std::string& name) {
        std::ofstream out(dir + name, std::ios::binary);
        out << std::ifstream(shortPath, std::ios::binary).rdbuf()
            << std::ifstream(second, std::ios::binary).rdbuf();
        return dir + name;
    };
    const std::uint32_t n = static_cast<std::uint32_t>(shortPcm.size());

    ASSERT_TRUE(player.open(join(other, "velmora_chain_other.ogg")));
    StreamRecord& s = stream();
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.rate, 8000);
    EXPECT_TRUE(holdsLoop(s, shortPcm, 0, n, 0));
    EXPECT_TRUE(silent(s, n, kBuf - n)) << "the stereo link must not play as mono";
    player.play(true);
    EXPECT_TRUE(holdsLoop(s, shortPcm, 0, kBuf, 0)) << "a loop starts over at the first link";

    // A link of the same format (here the same track again) simply plays on.
    ASSERT_TRUE(player.open(join(same, "velmora_chain_same.ogg")));
    EXPECT_TRUE(holdsLoop(stream(), shortPcm, 0, 2 * n, 0));
    EXPECT_TRUE(silent(stream(), 2 * n, kBuf - 2 * n));
}

TEST_F(MusicPlayerTest, TrackCutOffHalfwayPlaysWhatItHasThenEnds) {
    // The long track cut in the middle of a page, as an interrupted download leaves it.
    std::ifstream in(longPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    bytes.resize(bytes.size() / 2 + 7);
    const std::string cut = dir + "velmora_cut.ogg";
    std::ofstream(cut, std::ios::binary) << bytes;

    ASSERT_TRUE(player.open(cut));
    player.play(false);
    StreamRecord& s = stream();
    // Whatever decoded is the track's beginning; after it, silence, and the track stops.
    std::uint32_t good = 0;
    while (good < kBuf && s.data[good] == longPcm[good])
        ++good;
    EXPECT_GT(good, kBuf / 4);
    EXPECT_TRUE(silent(s, good, kBuf - good));
    for (int change = 0; change < 4 && s.playing; ++change)
        crossInto(1 - change % 2);
    EXPECT_FALSE(s.playing);
}

TEST_F(MusicPlayerTest, ShortTrackIsFollowedBySilenceWhenNotLooping) {
    ASSERT_TRUE(player.open(shortPath));
    player.play(false);
    StreamRecord& s = stream();
    const std::uint32_t n = static_cast<std::uint32_t>(shortPcm.size());
    EXPECT_TRUE(holdsLoop(s, shortPcm, 0, n, 0));
    EXPECT_TRUE(silent(s, n, kBuf - n));
    crossInto(1);  // the end is noticed here
    EXPECT_TRUE(silent(s, 0, kHalf));
    crossInto(0);
    EXPECT_TRUE(s.playing);
    crossInto(1);
    EXPECT_FALSE(s.playing);
}

TEST_F(MusicPlayerTest, FocusLossMutesAndFocusGainGivesTheVolumeBack) {
    ASSERT_TRUE(player.open(longPath));
    player.setVolume(0.6f);
    player.play(true);
    StreamRecord& s = stream();

    player.setMuted(true);
    EXPECT_EQ(s.volume, platform::kVolumeSilent);
    EXPECT_TRUE(s.playing);  // muted, not stopped: the music keeps its place
    crossInto(1);
    EXPECT_EQ(s.locks.size(), 2u);  // open + this refill
    player.setVolume(0.5f);         // a track change while unfocused stays silent
    EXPECT_EQ(s.volume, platform::kVolumeSilent);

    player.setMuted(false);
    EXPECT_EQ(s.volume, -1000);

    player.setMuted(true);
    ASSERT_TRUE(player.open(shortPath));
    EXPECT_EQ(stream().volume, platform::kVolumeSilent);
    player.setMuted(false);
    EXPECT_EQ(stream().volume, 0);
}

}  // namespace
