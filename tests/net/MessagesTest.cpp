// The one decoder every peer's bytes go through: what is encoded comes back the same, and
// anything else (cut short, padded, out of range) is refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "net/BattlefieldTransfer.h"
#include "net/Messages.h"
#include "net/RateLimit.h"

namespace {

using namespace net;

std::vector<Message> samples() {
    replay::GeneratorState g{};
    for (std::size_t i = 0; i < g.size(); ++i)
        g[i] = static_cast<std::uint8_t>(i * 7);
    // The first byte holds the generator's kind and a position in its table; the next three are
    // cleared so that g[0] is the only nonzero byte among the first four.
    g[0] = 5 * 12 + 3;  // the generator's kind and a position inside its table
    g[1] = g[2] = g[3] = 0;
    const std::vector<LobbyPlayer> players{{0, "Host", Side::Allied, true}, {1, "Ann", Side::Axis, false}};
    // One sample of each message kind, with StepChanges twice: once carrying two seats' inputs and
    // a jump, and once with nothing changed, so an empty mask and empty lists must also
    // round-trip.
    return {
        Hello{kProtocolVersion, "2.1.0", "Ann", Side::Axis},
        SetName{"Bo b"},
        SetSide{Side::Axis},
        SetReady{true},
        WantBattlefield{},
        Lobby{1, "Ashfields.bfd", "Graphics/default", 1234, 0xFEDCBA9876543210ull, 2, true, players},
        BattlefieldChunk{16384, std::string(kChunkBytes, 'x')},
        Start{g, players},
        Farewell{"The host has left."},
        InputFor{77, {-12.5f, 300.25f, replay::kLeftHeld | replay::kRightHeld, replay::kKeyLeft, 3}},
        StepChanges{9, 1.0f, 123456, 2, 0b101, {{1, 2, 7, 15, 4}, {}}, {g}},
        StepChanges{10, 1.0f, 123476, 0, 0, {}, {}},  // nothing changed
        DigestAt{49, 0x0123456789ABCDEFull},
        SeatLost{3, "Ann has left; the computer takes her soldier."},
        Ping{42, true},
    };
}

// Every encoded sample must decode to an equal message. Every strict prefix must be refused, from
// the empty one up to one byte short, and so must the full bytes with one zero byte added.
TEST(Messages, EveryKindRoundTripsAndEveryCutOrPaddingIsRefused) {
    for (const Message& m : samples()) {
        const std::string bytes = encode(m);
        ASSERT_FALSE(bytes.empty()) << m.index();
        const std::optional<Message> back = decode(bytes);
        ASSERT_TRUE(back.has_value()) << m.index();
        EXPECT_EQ(*back, m) << m.index();
        for (std::size_t n = 0; n < bytes.size(); ++n)
            EXPECT_FALSE(decode(bytes.substr(0, n)).has_value()) << m.index() << " cut at " << n;
        EXPECT_FALSE(decode(bytes + '\0').has_value()) << m.index();
    }
    // An empty buffer, a lone zero byte and a lone 0x7F byte are all refused, so a kind byte with
    // no body is never accepted.
    EXPECT_FALSE(decode("").has_value());
    EXPECT_FALSE(decode(std::string(1, '\0')).has_value());
    EXPECT_FALSE(decode(std::string(1, '\x7F')).has_value());
}

TEST(Messages, FieldsOutOfRangeAreNotEncodedAndNotDecoded) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each entry breaks one rule, such as an overlong or empty name, a non-finite or huge aim,
    // out-of-range keys or class, a mask that disagrees with the inputs, too many jumps, a bad
    // lobby or an overlong text. The encoder refuses each one by returning an empty string rather
    // than writing it.
    const std::vector<Message> bad{
        SetName{std::string(kMaxNameBytes + 1, 'a')},
        SetName{"tab\there"},  // not as it would be shown
        SetName{""},
        InputFor{1, {nan, 0, 0, 0, 0}},
        InputFor{1, {0, inf, 0, 0, 0}},
        InputFor{1, {2.0e6f, 0, 0, 0, 0}},
        InputFor{1, {0, 0, 8, 0, 0}},
        InputFor{1, {0, 0, 0, 16, 0}},
        InputFor{1, {0, 0, 0, 0, kMaxClass + 1}},
        StepChanges{0, 1.0f, 0, 0, 0b11, {{}}, {}},  // fewer inputs than the mask names
        StepChanges{0, 1.0f, 0, 0, 0b1, {{}, {}}, {}},
        StepChanges{0, 1.0f, 0, 0, 0b1, {{0, 0, 8, 0, 0}}, {}},
        StepChanges{0, 0.0f, 0, 0, 0b1, {{}}, {}},
        StepChanges{0, nan, 0, 0, 0b1, {{}}, {}},
        StepChanges{0, 1.0f, 0, 0, 0b1, {{}}, std::vector<replay::GeneratorState>(kMaxJumpsPerStep + 1)},
        Lobby{2, "a.bfd", "t", 1, 1, 1, false, {{0, "A", Side::Allied, false}}},  // seat not listed
        Lobby{
            0, "a.bfd", "t", replay::kMaxBattlefieldBytes + 1, 1, 1, false, {{0, "A", Side::Allied, false}}},
        Lobby{0, "a.bfd", "t", 1, 1, 3, false, {{0, "A", Side::Allied, false}}},
        Lobby{0, "a.bfd", "t", 1, 1, 1, false, {{0, "A", Side::Allied, false}, {0, "B", Side::Axis, false}}},
        Start{{}, {}},
        BattlefieldChunk{0, std::string(kChunkBytes + 1, 'x')},
        Farewell{std::string(kMaxReasonBytes + 1, 'r')},
        SeatLost{kMaxPlayers, "x"},
    };
    for (const Message& m : bad)
        EXPECT_TRUE(encode(m).empty()) << m.index();

    // The same faults written by hand past the encoder: the decoder refuses them.
    std::string input = encode(InputFor{1, {0, 0, 0, 0, 0}});
    // The hand patches below write at fixed byte offsets into this encoding, so it must exist. If
    // the layout moves, these offsets land on other fields.
    ASSERT_FALSE(input.empty());
    std::string nanAim = input;
    // Four bytes of the encoded input are overwritten with the pattern the variable is named for.
    // The decoder must refuse it even though no encoder could produce it.
    nanAim[5] = '\x00', nanAim[6] = '\x00', nanAim[7] = '\xC0', nanAim[8] = '\x7F';
    EXPECT_FALSE(decode(nanAim).has_value());
    std::string badButtons = input;
    badButtons[13] = '\x08';
    EXPECT_FALSE(decode(badButtons).has_value());

    // A step's mask says how many inputs follow: one bit more and the message is short.
    std::string step = encode(StepChanges{0, 1.0f, 0, 0, 0b1, {{}}, {}});
    ASSERT_FALSE(step.empty());
    // The patched byte is taken to be the mask: 0b1 becomes 0b11, which names two inputs while the
    // bytes hold one, so the decoder runs out of data.
    step[14] = '\x03';
    EXPECT_FALSE(decode(step).has_value());

    // A length that claims more than the message holds is refused before anything is copied.
    std::string name = encode(SetName{"Ann"});
    // The four bytes, read little-endian, give 0x7FFFFFFF, a length of about two billion bytes
    // against a message of a few bytes. It must fail the length check rather than lead to a huge
    // copy.
    name[1] = '\xFF', name[2] = '\xFF', name[3] = '\xFF', name[4] = '\x7F';
    EXPECT_FALSE(decode(name).has_value());
    // A flag is 0 or 1.
    std::string ready = encode(SetReady{true});
    ready[1] = 2;
    EXPECT_FALSE(decode(ready).has_value());
}

// A generator state tells the library where to read next; a host's can point anywhere. Written
// past the encoder into a Start and a step's jumps, each is refused whole.
TEST(Messages, GeneratorStatesThatPointOutsideTheTableAreRefused) {
    replay::GeneratorState sound{};
    sound[0] = 3;
    const std::vector<LobbyPlayer> players{{0, "Host", Side::Allied, true}};
    const std::string start = encode(Start{sound, players});
    const std::string step = encode(StepChanges{0, 1.0f, 0, 0, 0, {}, {sound, sound}});
    ASSERT_FALSE(start.empty());
    ASSERT_FALSE(step.empty());
    // Byte offsets of the generator states inside the two encodings. The second jump is taken to
    // start 128 bytes after the first.
    constexpr std::size_t kStartState = 1, kFirstJump = 16, kSecondJump = kFirstJump + 128;
    // Writes `word` little-endian at `at`: byte i receives bits 8i to 8i+7, so 0x0102 becomes 02
    // 01 00 00.
    const auto patched = [](std::string bytes, std::size_t at, std::uint32_t word) {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
        return bytes;
    };
    // Both patched messages decode with 5 * 30 + 3 in place. The list below refuses 5 * 31 + 3, so
    // the accepted range ends between those two values.
    ASSERT_TRUE(decode(patched(start, kStartState, 5 * 30 + 3)).has_value());
    ASSERT_TRUE(decode(patched(step, kSecondJump, 5 * 30 + 3)).has_value());
    // Each word is tried at all three positions and must be refused by the decoder. Put straight
    // into a state, it must also be refused by the encoder, so neither path lets such a state
    // through.
    for (const std::uint32_t word : {0x50000003u, 5u * 31 + 3, 0xFFFFFFFEu, 0u, 1u, 4u, 0x7FFFFFFFu}) {
        EXPECT_FALSE(decode(patched(start, kStartState, word)).has_value()) << word;
        EXPECT_FALSE(decode(patched(step, kFirstJump, word)).has_value()) << word;
        EXPECT_FALSE(decode(patched(step, kSecondJump, word)).has_value()) << word;
        replay::GeneratorState bad = sound;
        std::memcpy(bad.data(), &word, 4);
        EXPECT_TRUE(encode(Start{bad, players}).empty()) << word;
        EXPECT_TRUE(encode(StepChanges{0, 1.0f, 0, 0, 0, {}, {bad}}).empty()) << word;
    }
}

TEST(Messages, NamesAreCleaned) {
    EXPECT_EQ(cleanName("  Ann  "), "Ann");
    // The escape byte and the newline are removed, while the printable characters between them
    // stay.
    EXPECT_EQ(cleanName("A\x1b[2Jnn\n"), "A[2Jnn");
    // Both bytes are non-ASCII and are dropped. The empty result then falls back to "Player", just
    // as an empty input does.
    EXPECT_EQ(cleanName("\xC3\xA9"), "Player");
    EXPECT_EQ(cleanName(""), "Player");
    EXPECT_EQ(cleanName(std::string(100, 'z')).size(), kMaxNameBytes);
}

// A reason too long for a Farewell is cut to fit, never inside a UTF-8 sequence, and then encodes.
TEST(Messages, LongReasonsAreCutToFitOnACharacterBoundary) {
    // Each case ends one byte or more past kMaxReasonBytes with a multi-byte character at the
    // edge. A character that would straddle the limit is dropped whole, for example max-1 'a's
    // plus the two-byte é is max+1 bytes, so the é goes.
    const std::string e = "\xC3\xA9";         // two bytes
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const struct {
        std::string text;
        std::string cut;
    } cases[] = {
        {"short", "short"},
        {std::string(kMaxReasonBytes, 'a'), std::string(kMaxReasonBytes, 'a')},
        {std::string(kMaxReasonBytes + 1, 'a'), std::string(kMaxReasonBytes, 'a')},
        {std::string(kMaxReasonBytes - 1, 'a') + e, std::string(kMaxReasonBytes - 1, 'a')},
        {std::string(kMaxReasonBytes - 2, 'a') + e + "b", std::string(kMaxReasonBytes - 2, 'a') + e},
        {std::string(kMaxReasonBytes - 1, 'a') + euro, std::string(kMaxReasonBytes - 1, 'a')},
        {std::string(kMaxReasonBytes - 2, 'a') + euro, std::string(kMaxReasonBytes - 2, 'a')},
        {std::string(kMaxReasonBytes + 50, '\x80'), std::string(kMaxReasonBytes, '\x80')},  // no UTF-8
    };
    for (const auto& c : cases) {
        // The byte count is printed on failure because the texts themselves are long runs of one
        // character.
        EXPECT_EQ(cutText(c.text), c.cut) << c.text.size();
        EXPECT_FALSE(encode(Farewell{cutText(c.text)}).empty());
    }
    // The encoder does not cut text itself: one byte over the limit is refused, so callers must
    // pass reasons through cutText first.
    EXPECT_TRUE(encode(Farewell{std::string(kMaxReasonBytes + 1, 'a')}).empty());
}

TEST(Messages, ChannelsByKind) {
    EXPECT_EQ(channelOf(Ping{}), kPingChannel);
    EXPECT_EQ(channelOf(StepChanges{}), kBattleChannel);
    EXPECT_EQ(channelOf(InputFor{}), kBattleChannel);
    EXPECT_EQ(channelOf(DigestAt{}), kBattleChannel);
    EXPECT_EQ(channelOf(Hello{}), kLobbyChannel);
    EXPECT_EQ(channelOf(BattlefieldChunk{}), kLobbyChannel);
}

TEST(RateLimit, BurstThenSteadyRatePerChannel) {
    RateLimit limit;
    // Starting 256 ms before the 32-bit clock wraps, adding 1000 gives 744, so the limiter must
    // handle elapsed time across the wrap.
    std::uint32_t now = 0xFFFFFF00u;  // across the clock's wrap
    int allowed = 0;
    for (int i = 0; i < 1000; ++i)
        allowed += limit.allow(kPingChannel, 8, now) ? 1 : 0;
    // 1000 rapid pings on a single channel use up the burst, after which only 20 pass.
    EXPECT_EQ(allowed, 20);
    // Other channels keep their own budget.
    EXPECT_TRUE(limit.allow(kBattleChannel, 30, now));
    // A second later, ten more pings.
    now += 1000;
    allowed = 0;
    for (int i = 0; i < 1000; ++i)
        allowed += limit.allow(kPingChannel, 8, now) ? 1 : 0;
    // After one second the steady rate refills 10 pings. Across the two loops 2000 tries let 30
    // through and drop 1970, which is above the 1900 checked next.
    EXPECT_EQ(allowed, 10);
    EXPECT_GT(limit.dropped(), 1900u);
    // Bytes count too: one ping far larger than the byte burst is dropped.
    RateLimit fresh;
    EXPECT_FALSE(fresh.allow(kPingChannel, 4096, 0));
    // A channel number outside the known ones is refused outright.
    EXPECT_FALSE(fresh.allow(static_cast<Channel>(9), 1, 0));
}

TEST(BattlefieldTransfer, ArrivesWholeOnlyInOrderAndWithItsHash) {
    // Three full chunks plus 5 bytes, so chunksOf must yield four chunks with a short last one.
    // The 23-letter pattern makes misplaced or repeated chunks change the bytes.
    std::string map(3 * kChunkBytes + 5, '\0');
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<char>('a' + i % 23);
    const auto chunks = chunksOf(map);
    ASSERT_EQ(chunks.size(), 4u);

    BattlefieldReceiver good(static_cast<std::uint32_t>(map.size()), battlefieldHash(map));
    for (const auto& c : chunks) {
        EXPECT_FALSE(good.complete());
        EXPECT_TRUE(good.add(c));
    }
    EXPECT_TRUE(good.complete());
    EXPECT_EQ(good.bytes(), map);

    // The hash differs only in its lowest bit. All bytes arrive, yet the receiver must still not
    // report complete.
    BattlefieldReceiver wrongHash(static_cast<std::uint32_t>(map.size()), battlefieldHash(map) ^ 1);
    for (const auto& c : chunks)
        wrongHash.add(c);
    EXPECT_FALSE(wrongHash.complete());

    BattlefieldReceiver skipped(static_cast<std::uint32_t>(map.size()), battlefieldHash(map));
    EXPECT_TRUE(skipped.add(chunks[0]));
    // Skipping chunk 1 fails the receiver, and the failure latches: the chunk that was missing is
    // refused afterwards too.
    EXPECT_FALSE(skipped.add(chunks[2]));
    EXPECT_FALSE(skipped.add(chunks[1]));  // failed for good
    EXPECT_TRUE(skipped.failed());

    // The declared size of 10 bytes is smaller than the first chunk alone, so that chunk overflows
    // it and is refused.
    BattlefieldReceiver tooMuch(10, battlefieldHash(map));
    EXPECT_FALSE(tooMuch.add(chunks[0]));
    // A declared size above the battlefield limit fails the receiver at construction, before any
    // chunk arrives.
    EXPECT_TRUE(BattlefieldReceiver(replay::kMaxBattlefieldBytes + 1, 0).failed());

    // Stored under the receiver's own name, nowhere else.
    const std::string folder = ::testing::TempDir();
    std::string error;
    const std::string path = storeReceivedBattlefield(folder, good, error);
    EXPECT_EQ(path, folder + "/" + receivedBattlefieldName(battlefieldHash(map))) << error;
    // The stored name is "Net-" followed by the hash as 16 lowercase, zero-padded hex digits and
    // ".bfd".
    EXPECT_EQ(receivedBattlefieldName(0xABCull), "Net-0000000000000abc.bfd");
    // A receiver that never completed is not stored: an empty path comes back and `error` is set.
    EXPECT_TRUE(storeReceivedBattlefield(folder, wrongHash, error).empty());
    std::remove(path.c_str());
}

}  // namespace
