/*
 * Tests the replay file codec. A file is a prefix of magic, format, the version and battlefield
 * name texts, the summary and a checksum, followed by one zstd frame. That frame holds the header,
 * the seats or frames, the generator jumps and the checkpoints. Builders make replays with extreme
 * values, both single-player ones with frames and network battles with seats and steps. Body and
 * SeatSection write the compressed part by hand with counts that can lie, and withBody or
 * withSeatBody put a valid prefix in front. Round trips compare whole replays and re-encoded
 * bytes, and a refused read must leave its output replay untouched.
 */
#include "replay/ReplayFile.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>

#include "SyntheticBattle.h"
#include "support/ScratchDirectory.h"

namespace {

using namespace replay;

// The version the replays are recorded with and the reader runs as. decode passes it by default,
// so a header with another version reads as OtherVersion.
const std::string kThis = "2.1.0";

// The arguments follow FrameInput's field order: elapsed, ticks, cursor x and y, move x and y,
// buttons, keys, flags.
FrameInput frame(float elapsed, std::uint32_t ticks, float x, float y, float mx, float my,
                 std::uint8_t buttons, std::uint8_t keys, std::uint8_t flags) {
    return {elapsed, ticks, x, y, mx, my, buttons, keys, flags};
}

// A generator state as the library writes one, at rear position `rear`, its table filled with
// `fill`.
GeneratorState filledState(std::uint8_t fill, std::uint32_t rear) {
    // The first four bytes hold 5 * rear + 3, little-endian: rear 0 gives 3 and rear 30 gives 153.
    // The tests below accept rear positions 0 to 30 and refuse 31.
    GeneratorState state;
    state.fill(fill);
    const std::uint32_t word = 5 * rear + 3;
    for (std::size_t i = 0; i < 4; ++i)
        state[i] = static_cast<std::uint8_t>(word >> (8 * i));
    return state;
}

// Every field away from its default, and values of every kind the columns code differently.
Replay richReplay() {
    Replay r;
    r.summary = {"Ashfields.bfd", 1, 2, true, Outcome::BothLost, 123, -4, 1234.5625, 6, -86'400};
    r.header.gameVersion = kThis;
    // The explicit length keeps the embedded NUL and the byte after it, so the text must be stored
    // by its length.
    r.header.battlefield = std::string("4 3 2\0binary\xff", 14);
    r.header.themeDirectory = "Graphics/snow";
    for (std::size_t i = 0; i < r.header.generator.size(); ++i)
        r.header.generator[i] = static_cast<std::uint8_t>(i * 37 + 5);
    // 153 is rear position 30, and clearing the upper three bytes makes the word exactly that.
    r.header.generator[0] = 5 * 30 + 3;  // the last rear position the table has
    r.header.generator[1] = r.header.generator[2] = r.header.generator[3] = 0;
    r.header.screenWidth = 1024;
    // A negative height must round-trip as stored.
    r.header.screenHeight = -768;
    r.header.selectedClass = 3;
    r.header.classKeyLatch = true;
    // Ten values: weather is read in groups of five.
    r.header.weather = {1.5f, -2.0f, 3.0f, 0.0f, 1e30f, 7.0f, 8.25f, 9.0f, 10.0f, 11.0f};
    // Ticks fall from 0xFFFFFFF0 to 1 and later go back, elapsed goes negative and huge, and
    // cursor x reaches -2^31. Each column thus meets wrap-around, sign changes and large jumps.
    r.frames = {
        frame(0.8f, 0xFFFFFFF0u, 400.0f, 300.0f, 0.0f, 0.0f, kLeftHeld | kLeftClicked, kKeyLeft, kAdvances),
        frame(0.85f, 0x00000001u, 399.5f, 301.0f, -1.0f, 1.0f, kLeftHeld, kKeyLeft | kKeyDown, kAdvances),
        frame(3.0e-7f, 0x00000001u, -2147483648.0f, 2147483520.0f, 1e9f, -3.75f, 0, 0, kPaused),
        frame(1e20f, 100u, 0.0f, 16777217.0f, 5.0f, -5.0f, kRightHeld, kKeyUp, 0),
        frame(0.05f, 99u, 12.0f, 12.0f, 0.0f, 0.0f, 0xFF, 0xFF, 0xFF),
        frame(-0.8f, 7u, 13.0f, 11.0f, 1.0f, -1.0f, 0, kKeyRight, kAdvances),
    };
    // Two jumps share frame 3, since jumps may repeat a frame, which checkpoints may not.
    GeneratorJump j1{0, {}}, j2{3, {}}, j3{3, {}};
    j1.state = filledState(1, 0);
    j2.state = filledState(2, 30);
    j3.state = kBlankGeneratorState;
    j3.state[127] = 9;
    r.jumps = {j1, j2, j3};
    // Checkpoint frames rise strictly, and the last, 5, is the last of six frames.
    r.checkpoints = {{0, 0.8, 1}, {4, 99.25, 0xFEDCBA9876543210ull}, {5, 1e300, 0}};
    return r;
}

SeatInput aim(float x, float y, std::uint8_t buttons = 0, std::uint8_t keys = 0, std::uint8_t cls = 0) {
    // Buttons, keys and class default to 0.
    return {x, y, buttons, keys, cls};
}

// A network battle of three seats with inputs of every kind the steps code differently: held,
// aims on and off the quarter-pixel grid, -0 against 0, the extremes, every button, key and class.
Replay richSeatReplay() {
    Replay r;
    // The last summary field, 3, is the seat count and must match the three seats below.
    r.summary = {"Ridge.bfd", 1, 0, true, Outcome::AxisWon, 17, 3, 5.0, 6, 1'800'000'000, 3};
    r.header.gameVersion = kThis;
    r.header.battlefield = "0 0 0 0 0 0 1 1 1 1Graphics/default";
    r.header.themeDirectory = "Graphics/default";
    r.header.generator.fill(0x2A);
    r.header.generator[0] = 3;
    r.header.generator[1] = r.header.generator[2] = r.header.generator[3] = 0;
    // A tab inside a name must come back unchanged.
    r.seats = {{"Host", 0}, {"Ann", 1}, {"B\tb", 0}};
    r.viewSeat = 1;
    const SeatInput still = aim(0, 0);
    // computerSeats is a mask over seats: 4 marks the third seat, which a two-seat battle refuses,
    // and 7 marks all three. Ticks 41, then 40, then 0 also go backwards.
    r.steps = {
        {1.0f, 0xFFFFFFF0u, 0, {aim(100.25f, -20.0f, kLeftHeld | kLeftClicked, kKeyRight, 4), still, still}},
        {1.0f, 4u, 0, {aim(100.5f, -20.0f, kLeftHeld, kKeyRight, 4), aim(-0.0f, 0.0f), still}},
        {0.85f, 21u, 4, {aim(100.5f, -20.0f, kLeftHeld, kKeyRight, 4), aim(0.0f, 1.0f / 3.0f), still}},
        {1.0f,
         41u,
         4,
         {aim(kMaxAim, -kMaxAim, 7, 15, 0), aim(1234.567f, 1.0f / 3.0f, kRightHeld, kKeyUp, 2),
          aim(3.0e-7f, 0.0f, 0, kKeyDown | kKeyLeft, 1)}},
        {3.0e-7f, 40u, 6, {aim(-kMaxAim, kMaxAim, 7, 15, 0), aim(1234.567f, 2.0f), still}},
        {kMaxStepElapsed, 0u, 7, {still, still, still}},
    };
    GeneratorJump j1{0, {}}, j2{4, {}};
    j1.state = filledState(3, 7);
    j2.state = filledState(4, 19);
    // The same jump appears twice at frame 4.
    r.jumps = {j1, j2, j2};
    r.checkpoints = {{1, 2.0, 11}, {5, 14.85, 0xFEDCBA9876543210ull}};
    return r;
}

// A replay whose file is a few hundred bytes, for the tests that damage it byte by byte.
Replay smallReplay() {
    Replay r;
    r.summary.battlefieldName = "a.bfd";
    // The summary's frame count matches the three frames below.
    r.summary.frames = 3;
    r.header.gameVersion = kThis;
    r.header.battlefield = "0 0 0 0 0 0 4294967295 1 1 1Graphics/default";
    r.header.themeDirectory = "Graphics/default";
    r.frames = {frame(0.85f, 10, 1, 2, 0, 0, 0, 0, kAdvances), frame(0.8f, 26, 2, 2, 1, 0, 1, 0, kAdvances),
                frame(0.85f, 43, 2, 3, 0, 1, 0, 2, kAdvances)};
    // One jump, at frame 1, with a blank state.
    r.jumps = {{1, kBlankGeneratorState}};
    r.checkpoints = {{2, 2.5, 77}};
    return r;
}

std::uint32_t bits(float v) {
    // The float's bit pattern, so NaN payloads and -0 compare exactly. == would call a NaN unequal
    // to itself and -0 equal to 0.
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
float fromBits(std::uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}
double doubleFromBits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// The prefix of a file written for `r`: magic, format, two texts, the summary, the checksum.
std::size_t prefixSize(const Replay& r) {
    // 8 bytes of magic and 2 of format, each text with a one-byte length, 33 bytes of summary and
    // a 4-byte checksum. For smallReplay that is 8 + 2 + 1 + 5 + 1 + 5 + 33 + 4 = 59. The last 16
    // bytes are the frame count, the recording time and the checksum.
    return 8 + 2 + 1 + r.header.gameVersion.size() + 1 + r.summary.battlefieldName.size() + 4 + 1 + 8 + 8 +
           4 + 8 + 4;
}

std::string compress(const std::string& body, bool declareSize = true) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // The content-size flag decides whether the frame header declares the body's size, which the
    // reader requires.
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, declareSize ? 1 : 0);
    // compressBound leaves room for the worst case, so the one-shot compress cannot run out of
    // space; the string is cut to the real size afterwards.
    std::string out(ZSTD_compressBound(body.size()), '\0');
    const std::size_t n = ZSTD_compress2(context, out.data(), out.size(), body.data(), body.size());
    ZSTD_freeCCtx(context);
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(n);
    return out;
}

std::string decompress(std::string_view packed) {
    // This works only on frames that declare their content size, and the whole output must be
    // filled.
    std::string body(ZSTD_getFrameContentSize(packed.data(), packed.size()), '\0');
    EXPECT_EQ(ZSTD_decompress(body.data(), body.size(), packed.data(), packed.size()), body.size());
    return body;
}

// The decompressed part, written out field by field as docs/replay-format.md lays it out, with
// counts and frame numbers open to lies. The frames are all zero (each a run of zero codes).
// A generator state as the file holds it: the first word, then the table filled with `fill`.
std::string stateBytes(std::uint32_t word, char fill) {
    // 4 little-endian bytes of word then 124 of fill make 128 bytes, the size of a generator
    // state.
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((word >> (8 * i)) & 0xFF);
    return s + std::string(124, fill);
}

struct Body {
    std::string battlefield = "abc";
    std::string generator = stateBytes(3, '\x07');   // rear position 0
    std::string jumpState = stateBytes(28, '\x05');  // rear position 5
    // Each optional count replaces the true count in the output, so a test can declare more or
    // fewer items than it writes.
    std::optional<std::uint32_t> battlefieldCount, weatherCount, frameCount, jumpCount, checkpointCount;
    // With no frameBytes, each frame is 9 zero bytes, one zero code for each of its nine columns;
    // 4 frames give 36 bytes.
    std::uint32_t frames = 4;
    // Frames 0, 2 and 2: jumps may share a frame.
    std::vector<std::uint64_t> jumpFrames = {0, 2, 2};
    std::optional<std::string> frameBytes;
    std::vector<std::uint32_t> checkpointFrames = {1, 3};
    std::string trailing;
    // One zero byte: the seat count is 0.
    std::string seats = std::string(1, '\0');  // a battle of one player

    static void le(std::string& s, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    static void varint(std::string& s, std::uint64_t v) {
        // Seven bits per byte, low bits first, with the high bit set on all but the last: 300
        // becomes 0xAC 0x02.
        for (; v >= 0x80; v >>= 7)
            s += static_cast<char>((v & 0x7F) | 0x80);
        s += static_cast<char>(v);
    }
    std::string bytes() const {
        // The order is: battlefield, theme directory 't', generator state, screen 800 x 600, class
        // 2 and the class key latch. Then come the weather count, the seats and the frames. Jumps
        // and checkpoints each follow as a count, varint frames and their data, and any trailing
        // bytes come last.
        std::string s;
        le(s, battlefieldCount.value_or(static_cast<std::uint32_t>(battlefield.size())), 4);
        s += battlefield;
        s += '\x01';
        s += 't';
        s += generator;
        le(s, 800, 4);
        le(s, 600, 4);
        le(s, 2, 4);
        s += '\x01';
        le(s, weatherCount.value_or(0), 4);
        s += seats;
        le(s, frameCount.value_or(frames), 4);
        s += frameBytes.value_or(std::string(frames * 9, '\0'));
        le(s, jumpCount.value_or(static_cast<std::uint32_t>(jumpFrames.size())), 4);
        for (std::uint64_t f : jumpFrames)
            varint(s, f);
        for (std::size_t i = 0; i < jumpFrames.size(); ++i)
            s += jumpState;
        le(s, checkpointCount.value_or(static_cast<std::uint32_t>(checkpointFrames.size())), 4);
        for (std::uint32_t f : checkpointFrames)
            varint(s, f);
        for (std::size_t i = 0; i < checkpointFrames.size(); ++i)
            le(s, 0x3FF0000000000000ull, 8);  // 1.0
        for (std::size_t i = 0; i < checkpointFrames.size(); ++i)
            le(s, 42 + i, 8);
        return s + trailing;
    }
};

// The bytes of Body's header, before the seats.
constexpr std::size_t kHeaderBytes = 4 + 3 + 1 + 1 + 128 + 3 * 4 + 1 + 4;

// A network battle's seats and steps as the layout has them: two seats, four steps of one time
// unit 20 ms apart; both seats set everything at the first step, the second presses other
// buttons at the third.
struct SeatSection {
    std::uint8_t seatCount = 2;
    // Each seat is a length byte, its name and its side byte; byte 9 is the second seat's side.
    std::string seatList = std::string(
        "\x03"
        "Ann"
        "\x00"
        "\x03"
        "Bob"
        "\x01",
        10);
    // -1, 0 and 1 are accepted with two seats; 2 and -2 are refused.
    std::int32_t viewSeat = 1;
    std::optional<std::uint32_t> stepCount;
    std::uint32_t steps = 4;
    std::string elapsed = std::string("\x50\0\0\0", 4);  // 20 steps of 1/20, then the same
    std::string ticks = std::string(4, '\0');            // 20, 40, 60, 80 ms
    std::string computer = std::string(4, '\0');
    // One mask per step of the seats whose inputs change: 3 for both seats at step 0, and 2 for
    // the second seat at step 2.
    std::string changed = std::string("\x03\0\x02\0", 4);
    // One field mask per change, in order. The third change sets only the field of mask 4, which
    // is the buttons.
    std::string fields = "\x1f\x1f\x04";
    std::string aims = "\x08\x10\x02\x04";  // 0.5, 1.0 and -0.25, 0.25
    // There are three button values for the three changes that include buttons. Keys and classes
    // have two each, for the two changes of step 0.
    std::string buttons = "\x01\x02\x04";
    std::string keys = "\x01\x02";
    std::string classes = "\x01\x04";

    std::string bytes() const {
        std::string s(1, static_cast<char>(seatCount));
        s += seatList;
        Body::le(s, static_cast<std::uint32_t>(viewSeat), 4);
        Body::le(s, stepCount.value_or(steps), 4);
        return s + elapsed + ticks + computer + changed + fields + aims + buttons + keys + classes;
    }
};

// A replay of a network battle whose file is a few hundred bytes.
Replay smallSeatReplay() {
    // This holds the same contents as SeatSection's defaults. Inputs set at one step hold until
    // they change, so steps 1 and 3 repeat steps 0 and 2.
    Replay r = smallReplay();
    r.frames.clear();
    r.summary.seats = 2;
    r.summary.frames = 4;
    r.seats = {{"Ann", 0}, {"Bob", 1}};
    r.viewSeat = 1;
    r.steps = {{1.0f, 20, 0, {aim(0.5f, 1.0f, 1, 1, 1), aim(-0.25f, 0.25f, 2, 2, 4)}},
               {1.0f, 40, 0, {aim(0.5f, 1.0f, 1, 1, 1), aim(-0.25f, 0.25f, 2, 2, 4)}},
               {1.0f, 60, 0, {aim(0.5f, 1.0f, 1, 1, 1), aim(-0.25f, 0.25f, 4, 2, 4)}},
               {1.0f, 80, 0, {aim(0.5f, 1.0f, 1, 1, 1), aim(-0.25f, 0.25f, 4, 2, 4)}}};
    return r;
}

// A file with a valid prefix (from the writer) and `body` as its compressed part.
std::string withBody(const std::string& body) {
    // The prefix is cut from a real smallReplay file, so its checksum is valid and only the body
    // is under test. That summary names no seats.
    const Replay r = smallReplay();
    return encodeReplay(r).substr(0, prefixSize(r)) + compress(body);
}

// The same with the prefix of a network battle of two seats.
std::string withSeatBody(const std::string& body) {
    // The same, with a two-seat summary that the body's seats must match.
    const Replay r = smallSeatReplay();
    return encodeReplay(r).substr(0, prefixSize(r)) + compress(body);
}

// A network battle's body: the seats and steps of `seats`, no frames, the jumps and checkpoints
// of Body (all within four steps).
std::string seatBody(const SeatSection& seats, const std::function<void(Body&)>& change = {}) {
    Body b;
    // frames is 0 because a network battle may hold no frames. change runs after the seats are
    // set.
    b.frames = 0;
    b.seats = seats.bytes();
    if (change)
        change(b);
    return b.bytes();
}

ReadResult decode(const std::string& bytes, Replay& out, const std::string& version = kThis) {
    // The file name "x.vrp" begins every message.
    return decodeReplay(bytes, version, out, "x.vrp");
}

TEST(ReplayFileTest, RichReplayRoundTrips) {
    const Replay original = richReplay();
    ASSERT_EQ(replayProblem(original), "");
    const std::string bytes = encodeReplay(original);
    ASSERT_FALSE(bytes.empty());
    Replay back;
    const ReadResult result = decode(bytes, back);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(back, original);
    // Encoding is deterministic: the decoded replay encodes to the same bytes.
    EXPECT_EQ(encodeReplay(back), bytes);  // the writer is a function of the replay alone
}

// The cursor is stored as how far it is from where the mouse's movement takes it; every way the
// game moves it comes back exactly: following the mouse, stopped at each edge, held in the centre
// while the player waits, set anywhere, and off the quarter-pixel grid.
TEST(ReplayFileTest, CursorsComeBackHoweverTheGameMovedThem) {
    Replay r = smallReplay();
    r.header.screenWidth = 800;
    r.header.screenHeight = 600;
    r.frames.clear();
    float x = 400.0f, y = 300.0f;
    auto add = [&](float mx, float my) { r.frames.push_back(frame(0.8f, 0, x, y, mx, my, 0, 0, kAdvances)); };
    // x reaches 0 at the fourteenth step and y at the fifteenth. The remaining steps keep moving
    // the mouse while the cursor stays in the corner.
    for (int i = 0; i < 20; ++i) {  // following the mouse, into the top-left corner and beyond
        x = std::max(0.0f, x - 30.75f);
        y = std::max(0.0f, y - 20.25f);
        add(-30.75f, -20.25f);
    }
    for (int i = 0; i < 30; ++i) {  // out to the bottom-right edges
        x = std::min(800.0f, x + 45.0f);
        y = std::min(600.0f, y + 33.75f);
        add(45.0f, 33.75f);
    }
    for (float m : {3.0f, -7.5f, 0.0f, 12.25f}) {  // held in the centre, moved by each frame's mouse
        x = 400.0f + m;
        y = 300.0f - m;
        add(m, -m);
    }
    // 17.1 is off the quarter-pixel grid and must come back with its exact bits.
    x = 17.1f;  // off the grid, then set somewhere else
    add(0.5f, 0.0f);
    x = 640.0f;
    y = 2.0f;
    add(0.0f, 0.0f);
    const std::string bytes = encodeReplay(r);
    Replay back;
    ASSERT_TRUE(decode(bytes, back).ok());
    EXPECT_EQ(back, r);
}

TEST(ReplayFileTest, FloatsKeepTheirBitsWhateverTheirValue) {
    const std::vector<float> specials = {fromBits(0x7FC00001u),  // quiet NaN with a payload
                                         fromBits(0xFFA5A5A5u),  // signalling NaN, negative
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         -0.0f,
                                         fromBits(0x00000001u),  // smallest subnormal
                                         2147483648.0f,
                                         -2147483904.0f,
                                         0.1f,
                                         16.0f / 20.0f,
                                         1.0f / 3.0f,
                                         std::numeric_limits<float>::max()};
    Replay r = smallReplay();
    r.frames.clear();
    r.checkpoints.clear();
    r.jumps.clear();
    for (float v : specials)
        r.frames.push_back(frame(v, 0, v, v, v, v, 0, 0, 0));
    // Five values make one weather group.
    r.header.weather = {specials[0], specials[1], specials[4], specials[5], specials[6]};
    r.summary.battleTime = doubleFromBits(0x7FF0000000000ABCull);  // NaN with a payload
    r.checkpoints = {{3, doubleFromBits(0xFFF8000000000001ull), 5}};

    Replay back;
    const ReadResult result = decode(encodeReplay(r), back);
    ASSERT_TRUE(result.ok()) << result.message;
    ASSERT_EQ(back.frames.size(), specials.size());
    for (std::size_t i = 0; i < specials.size(); ++i) {
        const FrameInput& f = back.frames[i];
        // Each special value is stored in every float column of its frame.
        for (float got : {f.elapsed, f.cursorX, f.cursorY, f.moveX, f.moveY})
            EXPECT_EQ(bits(got), bits(specials[i])) << "value " << i;
    }
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(bits(back.header.weather[i]), bits(r.header.weather[i]));
    EXPECT_EQ(std::memcmp(&back.summary.battleTime, &r.summary.battleTime, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&back.checkpoints[0].battleTime, &r.checkpoints[0].battleTime, sizeof(double)), 0);
}

TEST(ReplayFileTest, TenMinuteBattleIsUnderOneHundredKilobytes) {
    const Replay battle = replaytest::syntheticBattle();
    // 36,000 frames is ten minutes at 60 frames a second.
    ASSERT_EQ(battle.frames.size(), 36'000u);
    const std::string bytes = encodeReplay(battle);
    ASSERT_FALSE(bytes.empty());
    EXPECT_LT(bytes.size(), 100u * 1024u);
    RecordProperty("bytes", static_cast<int>(bytes.size()));
    Replay back;
    ASSERT_TRUE(decode(bytes, back).ok());
    EXPECT_EQ(back, battle);
}

TEST(ReplayFileTest, TheHandWrittenLayoutDecodes) {
    Replay back;
    const ReadResult result = decode(withBody(Body{}.bytes()), back);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(back.header.gameVersion, kThis);
    EXPECT_EQ(back.summary, smallReplay().summary);
    EXPECT_EQ(back.header.battlefield, "abc");
    EXPECT_EQ(back.header.themeDirectory, "t");
    EXPECT_EQ(back.header.generator[0], 3);
    EXPECT_EQ(back.header.generator[4], 7);
    EXPECT_EQ(back.header.screenWidth, 800);
    EXPECT_EQ(back.header.screenHeight, 600);
    EXPECT_EQ(back.header.selectedClass, 2);
    EXPECT_TRUE(back.header.classKeyLatch);
    // Zero codes decode to frames with every field at its default.
    EXPECT_EQ(back.frames, std::vector<FrameInput>(4));
    ASSERT_EQ(back.jumps.size(), 3u);
    EXPECT_EQ(back.jumps[2].frame, 2u);
    // Byte 127 of the third jump's state comes from Body's fill of 5.
    EXPECT_EQ(back.jumps[2].state[127], 5);
    // Times of 1.0 and values 42 and 43, as Body writes them.
    EXPECT_EQ(back.checkpoints, (std::vector<Checkpoint>{{1, 1.0, 42}, {3, 1.0, 43}}));
}

TEST(ReplayFileTest, SeatReplaysRoundTrip) {
    for (const Replay& original : {richSeatReplay(), smallSeatReplay()}) {
        ASSERT_EQ(replayProblem(original), "");
        const std::string bytes = encodeReplay(original);
        ASSERT_FALSE(bytes.empty());
        Replay back;
        const ReadResult result = decode(bytes, back);
        ASSERT_TRUE(result.ok()) << result.message;
        EXPECT_EQ(back, original);
        EXPECT_TRUE(back.network());
        EXPECT_EQ(encodeReplay(back), bytes);
    }
    // -0 and 0 are kept apart, as is every aim's bits.
    Replay back;
    ASSERT_TRUE(decode(encodeReplay(richSeatReplay()), back).ok());
    // The bits are compared because -0 == 0.
    EXPECT_EQ(bits(back.steps[1].inputs[1].aimX), bits(-0.0f));
    EXPECT_EQ(bits(back.steps[2].inputs[1].aimX), bits(0.0f));
    EXPECT_EQ(bits(back.steps[3].inputs[1].aimX), bits(1234.567f));
}

TEST(ReplayFileTest, TheHandWrittenSeatLayoutDecodes) {
    Replay back;
    const ReadResult result = decode(withSeatBody(seatBody(SeatSection{})), back);
    ASSERT_TRUE(result.ok()) << result.message;
    const Replay expected = smallSeatReplay();
    EXPECT_EQ(back.seats, expected.seats);
    EXPECT_EQ(back.viewSeat, 1);
    EXPECT_EQ(back.steps, expected.steps);
    EXPECT_TRUE(back.frames.empty());
    EXPECT_EQ(back.checkpoints, (std::vector<Checkpoint>{{1, 1.0, 42}, {3, 1.0, 43}}));
    EXPECT_EQ(back.jumps.size(), 3u);
    // The writer lays the same replay out byte for byte as written here.
    const std::string again = encodeReplay(back);
    // The re-encoded file's body, once decompressed, must match the hand-written bytes exactly.
    EXPECT_EQ(decompress(std::string_view(again).substr(prefixSize(back))), seatBody(SeatSection{}));
}

struct BadInput {
    std::string what;
    std::string bytes;
    ReadStatus status;
    // An empty part matches any message.
    const char* says;  // a part of the message
};

std::vector<BadInput> badInputs() {
    const Replay small = smallReplay();
    const std::string good = encodeReplay(small);
    const std::size_t prefix = prefixSize(small);
    std::vector<BadInput> cases;
    auto add = [&](std::string what, std::string bytes, ReadStatus status, const char* says) {
        cases.push_back({std::move(what), std::move(bytes), status, says});
    };
    // body edits a default Body and puts smallReplay's prefix in front of it.
    auto body = [](auto change) {
        Body b;
        change(b);
        return withBody(b.bytes());
    };

    add("empty", "", ReadStatus::NotAReplay, "not a Velmora replay");
    // Only the 8 magic bytes differ from a good file.
    add("other magic", "\x89VRQ\r\n\x1a\n" + good.substr(8), ReadStatus::NotAReplay, "not a Velmora replay");
    add("a text file", "4 3 2 1 2 1 0 0 -1 -12 -30", ReadStatus::NotAReplay, "not a Velmora replay");
    {
        std::string other = good;
        // Byte 8 is the format, and the message quotes both the file's version and the running
        // one. Cut to 12 bytes, the version text is incomplete, so the message stops after the
        // format.
        other[8] = 1;
        add("format 1", other, ReadStatus::OtherVersion,
            "replay format 1 (recorded by Velmora 2.1.0); this is "
            "Velmora 2.1.0, which reads format 3");
        add("format 1, cut within the version", other.substr(0, 12), ReadStatus::OtherVersion,
            "replay format 1;");
        other[8] = 2;
        add("format 2", other, ReadStatus::OtherVersion,
            "replay format 2 (recorded by Velmora 2.1.0); this is "
            "Velmora 2.1.0, which reads format 3");
    }
    {
        Replay older = small;
        older.header.gameVersion = "2.0.0";
        // Same format, other game version: the file is refused by its version.
        add("another game version", encodeReplay(older), ReadStatus::OtherVersion,
            "x.vrp: recorded by Velmora 2.0.0; this is Velmora 2.1.0");
    }
    {
        std::string flipped = good;
        flipped[prefix - 6] ^= 1;  // in recordedAt
        add("a summary byte flipped", flipped, ReadStatus::Damaged, "checksum");
    }
    // Only the prefix, with no body.
    add("no compressed part", good.substr(0, prefix), ReadStatus::Damaged, "compressed part is missing");
    add("bytes after the compressed part", good + "x", ReadStatus::Damaged, "1 bytes follow");
    // A second copy of the body follows the first.
    add("two compressed frames", good + good.substr(prefix), ReadStatus::Damaged,
        "follow the compressed part");
    {
        const Replay r = smallReplay();
        // The same body, recompressed without declaring its size.
        const std::string unsized = encodeReplay(r).substr(0, prefix) +
                                    compress(decompress(std::string_view(good).substr(prefix)), false);
        add("size not declared", unsized, ReadStatus::Damaged, "does not declare its size");
    }
    {
        // A frame header declaring 2^40 bytes (single segment, 8-byte size) and one empty raw block.
        std::string huge = good.substr(0, prefix) + std::string("\x28\xB5\x2F\xFD\xE0", 5);
        Body::le(huge, 1ull << 40, 8);
        huge += std::string("\x01\x00\x00", 3);
        // 2^40 is above the size bound and reads as TooLarge. 100 MiB fits the bound but cannot
        // come from so few bytes, so it is Damaged, as is 1000 bytes declared over one empty
        // block.
        add("declared size 1 TiB", huge, ReadStatus::TooLarge, "declares 1099511627776 bytes");
        std::string overstated = good.substr(0, prefix) + std::string("\x28\xB5\x2F\xFD\xE0", 5);
        Body::le(overstated, 100u << 20, 8);
        overstated += std::string("\x01\x00\x00", 3);
        add("declared size 100 MiB in 16 bytes", overstated, ReadStatus::Damaged, "more than it can hold");
        std::string lying = good.substr(0, prefix) + std::string("\x28\xB5\x2F\xFD\xE0", 5);
        Body::le(lying, 1000, 8);
        lying += std::string("\x01\x00\x00", 3);
        add("declared size larger than the content", lying, ReadStatus::Damaged, "compressed part");
    }
    // A battlefield length of 2^32 - 1 is over the bound. 1000 is within it but runs past the
    // body.
    add("battlefield of 4 GiB", body([](Body& b) { b.battlefieldCount = 0xFFFFFFFFu; }), ReadStatus::TooLarge,
        "battlefield of 4294967295 bytes");
    add("battlefield longer than the data", body([](Body& b) { b.battlefieldCount = 1000; }),
        ReadStatus::Damaged, "header");
    // 5 * 4096 + 5 = 20485 values is over the bound. 3 is not a multiple of five. 4000 is, but the
    // data is too short.
    add("too many weather values", body([](Body& b) { b.weatherCount = 5 * 4096 + 5; }), ReadStatus::TooLarge,
        "20485 weather values");
    add("weather not in fives", body([](Body& b) { b.weatherCount = 3; }), ReadStatus::Damaged, "weather");
    add("weather longer than the data", body([](Body& b) { b.weatherCount = 4000; }), ReadStatus::Damaged,
        "weather");
    // 3,000,001 frames is one over the bound. 2,000,000 is within it but needs far more bytes than
    // the body has.
    add("frames over the bound", body([](Body& b) { b.frameCount = 3'000'001; }), ReadStatus::TooLarge,
        "3000001 frames");
    add("more frames than bytes", body([](Body& b) { b.frameCount = 2'000'000; }), ReadStatus::Damaged,
        "more frames than it holds");
    // 5 frames need 45 bytes. After the 36 written come the eight zero bytes of the empty jump and
    // checkpoint counts, 44 bytes in all, which read like zero codes; the reader must still
    // refuse.
    add("one frame more than held", body([](Body& b) {
            b.frameCount = 5;
            b.jumpFrames.clear();
            b.checkpointFrames.clear();
        }),
        ReadStatus::Damaged, "more frames than it holds");
    // 2^32 - 1 jumps is over the bound. 60,000 is within it, but the body is too short.
    add("jumps over the bound", body([](Body& b) { b.jumpCount = 0xFFFFFFFFu; }), ReadStatus::TooLarge,
        "4294967295 generator jumps");
    add("more jumps than bytes", body([](Body& b) { b.jumpCount = 60'000; }), ReadStatus::Damaged,
        "more generator jumps");
    // Jump frames must not fall, and frame 4 is past the four frames 0..3.
    add("jumps out of order", body([](Body& b) {
            b.jumpFrames = {2, 1};
        }),
        ReadStatus::Damaged, "generator jump is out of frame order");
    add("jump past the last frame", body([](Body& b) { b.jumpFrames = {4}; }), ReadStatus::Damaged,
        "past the last frame");
    // The generator's first word says where the library reads next: a file can point it anywhere.
    for (const std::uint32_t word :
         {0x50000003u, 5u * 31 + 3, 0xFFFFFFFEu, 0u, 1u, 2u, 4u, 9u, 0x7FFFFFFFu}) {
        add("generator word " + std::to_string(word),
            body([word](Body& b) { b.generator = stateBytes(word, 7); }), ReadStatus::Damaged,
            "generator state at its start");
        add("jump word " + std::to_string(word), body([word](Body& b) { b.jumpState = stateBytes(word, 5); }),
            ReadStatus::Damaged, "generator jump's state");
    }
    // A checkpoint count is bounded by the frames, so a huge count is Damaged, not TooLarge.
    add("checkpoints over the frames", body([](Body& b) { b.checkpointCount = 0xFFFFFFFFu; }),
        ReadStatus::Damaged, "more checkpoints");
    add("checkpoints out of order", body([](Body& b) {
            b.checkpointFrames = {3, 1};
        }),
        ReadStatus::Damaged, "checkpoint is out of frame order");
    // Checkpoints need strictly rising frames, so a repeated frame is refused.
    add("two checkpoints at one frame", body([](Body& b) {
            b.checkpointFrames = {2, 2};
        }),
        ReadStatus::Damaged, "checkpoint is out of frame order");
    add("checkpoint past the last frame", body([](Body& b) { b.checkpointFrames = {4}; }),
        ReadStatus::Damaged, "past the last frame");
    add("a byte left over", body([](Body& b) { b.trailing = "z"; }), ReadStatus::Damaged,
        "1 bytes are left over");
    // 2^32, written as a varint, does not fit a 32-bit frame.
    add("a jump's frame over 32 bits", body([](Body& b) { b.jumpFrames = {1ull << 32}; }),
        ReadStatus::Damaged, "generator jumps are cut short or malformed");
    // The frames' columns: 4 elapsed codes, 4 tick varints, 4 codes for each of moveX, moveY,
    // cursorX and cursorY, then three byte columns.
    auto frames = [&](std::string columns) { return body([&](Body& b) { b.frameBytes = columns; }); };
    // Four zero bytes: one zero code per frame in one column.
    const std::string zeros(4, '\0');
    // 36 bytes in all for the four frames; only the first elapsed code is bad.
    add("an elapsed code that is neither whole nor raw", frames("\x03" + std::string(35, '\0')),
        ReadStatus::Damaged, "frames");
    // Ten continuation bytes and then a last one: longer than any 64-bit value needs.
    add("a varint of eleven bytes", frames(std::string(10, '\x80') + '\x01' + std::string(35, '\0')),
        ReadStatus::Damaged, "frames");
    // 0x10 in the fifth byte stands for 0x10 << 28 = 2^32, one past 32 bits.
    add("a tick step over 32 bits", frames(zeros + "\x80\x80\x80\x80\x10" + std::string(35, '\0')),
        ReadStatus::Damaged, "frames");
    // cursorX 2^31 steps from where it is expected: past the largest int32.
    add("a cursor out of range",
        frames(zeros + zeros + zeros + zeros + "\x80\x80\x80\x80\x20" + std::string(3, '\0') +
               std::string(16, '\0')),
        ReadStatus::Damaged, "frames");
    // 26 bytes where 36 are needed; the empty part accepts any message.
    add("columns shorter than the frames declare",
        frames(zeros + zeros + zeros + zeros + zeros + "\0\0\0\x01\0\0"), ReadStatus::Damaged, "");

    // A network battle's seats and steps.
    auto seats = [](auto change, const std::function<void(Body&)>& body = {}) {
        SeatSection section;
        change(section);
        return withSeatBody(seatBody(section, body));
    };
    const auto same = [](SeatSection&) {};
    // 201 twentieths of a time unit: 10.05.
    add("nine seats", seats([](SeatSection& s) { s.seatCount = 9; }), ReadStatus::TooLarge,
        "9 seats; at most 8");
    // Byte 9 is the second seat's side, and 2 is neither side.
    add("a seat of no side", seats([](SeatSection& s) { s.seatList[9] = 2; }), ReadStatus::Damaged,
        "neither Allied nor Axis");
    add("the seat watched past the seats", seats([](SeatSection& s) { s.viewSeat = 2; }), ReadStatus::Damaged,
        "seat watched is no seat");
    add("the seat watched below -1", seats([](SeatSection& s) { s.viewSeat = -2; }), ReadStatus::Damaged,
        "seat watched is no seat");
    {
        Body b;
        // 12 bytes: the count, the 10-byte list and one byte of the watched seat.
        b.seats = SeatSection{}.bytes().substr(0, 12);
        add("seats cut short", withSeatBody(b.bytes()), ReadStatus::Damaged, "");
    }
    // 720,001 is one over the step bound. 600,000 is within it, but the body is too short.
    add("steps over the bound", seats([](SeatSection& s) { s.stepCount = 720'001; }), ReadStatus::TooLarge,
        "720001 steps; at most 720000");
    add("more steps than bytes", seats([](SeatSection& s) { s.stepCount = 600'000; }), ReadStatus::Damaged,
        "more steps than it holds");
    // The summary's seat count and the body's must agree, whichever side has the seats.
    add("the summary names no seats", withBody(seatBody(SeatSection{})), ReadStatus::Damaged,
        "seat count differs");
    add("the summary names seats the body lacks", withSeatBody(Body{}.bytes()), ReadStatus::Damaged,
        "seat count differs");
    add("a network battle with frames", seats(same, [](Body& b) { b.frames = 1; }), ReadStatus::Damaged,
        "holds frames");
    add("a step length neither whole nor raw", seats([](SeatSection& s) { s.elapsed[1] = 3; }),
        ReadStatus::Damaged, "lengths");
    // A first step with length code 0 has no length and is refused, as is a length over ten time
    // units.
    add("a step of no length", seats([](SeatSection& s) { s.elapsed[0] = 0; }), ReadStatus::Damaged,
        "step 0 holds a length");
    add("a step over ten time units",
        seats([](SeatSection& s) { s.elapsed = std::string("\xA4\x06\0\0\0", 5); }), ReadStatus::Damaged,
        "step 0 holds a length");
    // Mask 4 names a third seat in a battle of two.
    add("the computer given a third seat", seats([](SeatSection& s) { s.computer[2] = 4; }),
        ReadStatus::Damaged, "step 2 holds");
    add("a change for a third seat", seats([](SeatSection& s) { s.changed[1] = 4; }), ReadStatus::Damaged,
        "a seat the battle does not have");
    {
        // The body ends with the steps: nothing is there for the changes they declare.
        SeatSection section;
        section.changed = std::string(4, '\x03');
        section.fields = section.aims = section.buttons = section.keys = section.classes = "";
        add("more changes than bytes", withSeatBody(Body{}.bytes().substr(0, kHeaderBytes) + section.bytes()),
            ReadStatus::Damaged, "more changed inputs");
        section = SeatSection{};
        // The two changes of step 0 need two class bytes, and one is gone.
        section.classes.pop_back();
        add("inputs cut short", withSeatBody(Body{}.bytes().substr(0, kHeaderBytes) + section.bytes()),
            ReadStatus::Damaged, "inputs are cut short");
    }
    // Field mask 0 names nothing, and 0x24 has a bit outside the five fields of 0x1f.
    add("a change of nothing", seats([](SeatSection& s) { s.fields[2] = 0; }), ReadStatus::Damaged,
        "names no field");
    add("a change of an unknown field", seats([](SeatSection& s) { s.fields[2] = 0x24; }),
        ReadStatus::Damaged, "names no field");
    add("an aim code neither whole nor raw", seats([](SeatSection& s) { s.aims[1] = 3; }),
        ReadStatus::Damaged, "aims");
    add("an aim beyond any battlefield",
        seats([](SeatSection& s) { s.aims = std::string("\x01\x00\x00\x80\x7f", 5) + s.aims.substr(1); }),
        ReadStatus::Damaged, "step 0 holds");
    // Button 8, key 16 and class 5 lie just past what the writer accepts.
    add("an unknown button", seats([](SeatSection& s) { s.buttons[2] = 8; }), ReadStatus::Damaged,
        "step 2 holds");
    add("an unknown key", seats([](SeatSection& s) { s.keys[0] = 16; }), ReadStatus::Damaged, "step 0 holds");
    add("a sixth class", seats([](SeatSection& s) { s.classes[1] = 5; }), ReadStatus::Damaged,
        "step 0 holds");
    // Step 4 is past the four steps 0..3.
    add("a jump past the last step", seats([](SeatSection&) {}, [](Body& b) { b.jumpFrames = {4}; }),
        ReadStatus::Damaged, "past the last frame");
    add("a checkpoint past the last step", seats(same, [](Body& b) { b.checkpointFrames = {4}; }),
        ReadStatus::Damaged, "past the last frame");
    return cases;
}

TEST(ReplayFileTest, BadInputsGetAClearRefusal) {
    for (const BadInput& c : badInputs()) {
        // The output starts as richReplay and must still equal it after the refusal.
        Replay out = richReplay();
        const ReadResult result = decode(c.bytes, out);
        EXPECT_EQ(result.status, c.status) << c.what << ": " << result.message;
        EXPECT_NE(result.message.find(c.says), std::string::npos) << c.what << ": " << result.message;
        // Messages start with the file name and stay on one line.
        EXPECT_EQ(result.message.rfind("x.vrp: ", 0), 0u) << c.what << ": " << result.message;
        EXPECT_EQ(result.message.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(out, richReplay()) << c.what << ": a refused file changed the replay";
    }
}

TEST(ReplayFileTest, EveryTruncationAndEveryFlippedByteIsRefused) {
    for (const Replay& small : {smallReplay(), smallSeatReplay()}) {
        const std::string good = encodeReplay(small);
        Replay out;
        ASSERT_TRUE(decode(good, out).ok());
        for (std::size_t size = 0; size < good.size(); ++size) {
            Replay untouched = richReplay();
            const ReadResult result = decode(good.substr(0, size), untouched);
            // Fewer than 8 bytes cannot hold the magic, so they read as not a replay; longer cuts
            // are damaged replays.
            const ReadStatus expected = size < 8 ? ReadStatus::NotAReplay : ReadStatus::Damaged;
            EXPECT_EQ(result.status, expected) << "cut to " << size << ": " << result.message;
            EXPECT_EQ(untouched, richReplay()) << "cut to " << size;
        }
        // The prefix has its checksum and the compressed part zstd's, so no byte changes unseen.
        for (std::size_t at = 0; at < good.size(); ++at) {
            std::string bad = good;
            // XOR with 0xFF changes every bit of the byte.
            bad[at] = static_cast<char>(bad[at] ^ 0xFF);
            EXPECT_FALSE(decode(bad, out).ok()) << "byte " << at << " of " << good.size() << " flipped";
        }
    }
}

TEST(ReplayFileTest, WriterRefusesWhatTheReaderWould) {
    auto problem = [](auto change) {
        Replay r = smallReplay();
        change(r);
        return replayProblem(r);
    };
    // Texts carry a one-byte length, so 255 bytes pass and 256 are refused.
    EXPECT_NE(problem([](Replay& r) { r.header.gameVersion = std::string(256, 'v'); }), "");
    EXPECT_NE(problem([](Replay& r) { r.summary.battlefieldName = std::string(256, 'n'); }), "");
    EXPECT_NE(problem([](Replay& r) { r.header.themeDirectory = std::string(256, 't'); }), "");
    // Outcome 5 and side 2 are outside their ranges.
    EXPECT_NE(problem([](Replay& r) { r.summary.outcome = static_cast<Outcome>(5); }), "");
    EXPECT_NE(problem([](Replay& r) { r.summary.side = 2; }), "");
    EXPECT_NE(problem([](Replay& r) { r.header.battlefield.resize(kMaxBattlefieldBytes + 1); }), "");
    // Four weather values do not make a group of five.
    EXPECT_NE(problem([](Replay& r) { r.header.weather.resize(4); }), "");
    // Jumps out of order, or one at frame 3 of three frames.
    EXPECT_NE(problem([](Replay& r) { r.jumps = {{2, {}}, {1, {}}}; }), "");
    EXPECT_NE(problem([](Replay& r) { r.jumps = {{3, {}}}; }), "");
    EXPECT_NE(problem([](Replay& r) { r.checkpoints = {{1, 0, 0}, {1, 0, 0}}; }), "");
    EXPECT_NE(problem([](Replay& r) { r.checkpoints = {{3, 0, 0}}; }), "");
    EXPECT_EQ(problem([](Replay& r) { r.header.gameVersion = std::string(255, 'v'); }), "");
    // A single-player replay may not name seats in its summary, watch a seat or hold steps.
    EXPECT_NE(problem([](Replay& r) { r.summary.seats = 1; }), "");
    EXPECT_NE(problem([](Replay& r) { r.viewSeat = 0; }), "");
    EXPECT_NE(problem([](Replay& r) { r.steps = smallSeatReplay().steps; }), "");

    // A network battle's.
    auto seatProblem = [](auto change) {
        Replay r = smallSeatReplay();
        change(r);
        return replayProblem(r);
    };
    EXPECT_EQ(seatProblem([](Replay&) {}), "");
    // -1 is an accepted watched seat.
    EXPECT_EQ(seatProblem([](Replay& r) { r.viewSeat = -1; }), "");
    EXPECT_NE(seatProblem([](Replay& r) {
                  r.seats.resize(9);
                  r.summary.seats = 9;
              }),
              "");
    EXPECT_NE(seatProblem([](Replay& r) { r.summary.seats = 3; }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.seats[0].name = std::string(256, 'n'); }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.seats[1].side = 2; }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.viewSeat = 2; }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.frames = smallReplay().frames; }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.steps[1].inputs.pop_back(); }), "");
    // A step must have a length: 0 and NaN are refused.
    EXPECT_NE(seatProblem([](Replay& r) { r.steps[1].elapsed = 0.0f; }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.steps[1].elapsed = std::numeric_limits<float>::quiet_NaN(); }),
              "");
    // 4 marks a third seat.
    EXPECT_NE(seatProblem([](Replay& r) { r.steps[1].computerSeats = 4; }), "");
    EXPECT_NE(
        seatProblem([](Replay& r) { r.steps[1].inputs[0].aimX = std::numeric_limits<float>::infinity(); }),
        "");
    EXPECT_NE(seatProblem([](Replay& r) { r.steps[1].inputs[0].aimY = -2.0e6f; }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.steps[1].inputs[0].buttons = 8; }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.steps[1].inputs[0].keys = 16; }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.steps[1].inputs[0].selectedClass = 5; }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.jumps = {{4, {}}}; }), "");
    EXPECT_NE(seatProblem([](Replay& r) { r.checkpoints = {{4, 0, 0}}; }), "");
    // Frame 3 is the last of four steps, but in smallReplay it is past the three frames.
    // encodeReplay gives an empty string for a replay it refuses.
    EXPECT_EQ(seatProblem([](Replay& r) { r.checkpoints = {{3, 0, 0}}; }), "");
    Replay bad = smallReplay();
    bad.checkpoints = {{3, 0, 0}};
    EXPECT_EQ(encodeReplay(bad), "");
}

class ReplayFilesTest : public ::testing::Test {
  protected:
    // Each test gets its own scratch directory, named with "replay_".
    testsupport::ScratchDirectory scratch_{"replay_"};
    std::string path(const std::string& name) const { return (scratch_.path() / name).string(); }
    static void put(const std::string& file, const std::string& bytes) {
        // trunc replaces any older content.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
};

TEST_F(ReplayFilesTest, WrittenFileReadsBackAndReplacesTheOldOne) {
    const std::string file = path("battle.vrp");
    // The old file is longer than the new one, so a write that kept its tail would not read back.
    put(file, "an older file, longer than the new one will be" + std::string(4000, '.'));
    std::string error;
    ASSERT_TRUE(writeReplay(file, richReplay(), error)) << error;
    Replay back;
    const ReadResult result = readReplay(file, kThis, back);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(back, richReplay());
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch_.path()))
        ++files;
    EXPECT_EQ(files, 1u);  // no temporary file is left beside it
}

TEST_F(ReplayFilesTest, WriteFailuresNameTheFile) {
    std::string error;
    const std::string missing = path("no-such-folder/battle.vrp");
    EXPECT_FALSE(writeReplay(missing, smallReplay(), error));
    // The error begins with the path and ": ".
    EXPECT_EQ(error.rfind(missing + ": ", 0), 0u) << error;

    Replay bad = smallReplay();
    bad.jumps = {{9, {}}};
    const std::string file = path("bad.vrp");
    error.clear();
    EXPECT_FALSE(writeReplay(file, bad, error));
    EXPECT_NE(error.find("generator jump 0"), std::string::npos) << error;
    // A refused replay creates no file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ReplayFilesTest, UnreadableFilesAreRefused) {
    Replay out;
    const ReadResult missing = readReplay(path("gone.vrp"), kThis, out);
    EXPECT_EQ(missing.status, ReadStatus::CannotOpen);
    // The message carries the system's reason in parentheses.
    EXPECT_EQ(missing.message, path("gone.vrp") + ": cannot be opened (No such file or directory)");
    Summary summary;
    std::string version;
    EXPECT_EQ(readSummary(path("gone.vrp"), summary, version).status, ReadStatus::CannotOpen);

    std::filesystem::create_directory(path("folder.vrp"));
    // A directory is refused as not a regular file.
    EXPECT_EQ(readReplay(path("folder.vrp"), kThis, out).message,
              path("folder.vrp") + ": cannot be opened (not a regular file)");
    EXPECT_EQ(readSummary(path("folder.vrp"), summary, version).status, ReadStatus::CannotOpen);

    // A sparse file of 1 GiB: refused by its size before a byte is read.
    const std::string huge = path("huge.vrp");
    put(huge, "");
    // resize_file makes a 1 GiB file without writing data, and the reader must refuse it by its
    // size.
    std::filesystem::resize_file(huge, 1ull << 30);
    const ReadResult large = readReplay(huge, kThis, out);
    EXPECT_EQ(large.status, ReadStatus::TooLarge) << large.message;
    EXPECT_EQ(large.message.rfind(huge + ": too large", 0), 0u) << large.message;
}

TEST_F(ReplayFilesTest, SummaryComesFromThePrefixAlone) {
    const Replay r = richReplay();
    const std::string file = path("listed.vrp");
    std::string good = encodeReplay(r);
    // The compressed part ruined: the list still shows the battle, the watcher refuses it.
    const std::string ruined = good.substr(0, prefixSize(r)) + std::string(5000, 'z');
    put(file, ruined);
    Summary summary;
    std::string version;
    const ReadResult listed = readSummary(file, summary, version);
    ASSERT_TRUE(listed.ok()) << listed.message;
    // The summary, the version and the checksum all come from the prefix, so the listing still
    // works.
    EXPECT_EQ(summary, r.summary);
    EXPECT_EQ(version, kThis);
    Replay out;
    EXPECT_EQ(readReplay(file, kThis, out).status, ReadStatus::Damaged);

    // A list shows the replays of other versions too: the caller compares.
    Replay older = r;
    older.header.gameVersion = "2.0.0";
    put(file, encodeReplay(older));
    ASSERT_TRUE(readSummary(file, summary, version).ok());
    EXPECT_EQ(version, "2.0.0");
    // readSummary accepts other versions and leaves the comparison to the caller; readReplay
    // refuses them.
    EXPECT_EQ(readReplay(file, kThis, out).status, ReadStatus::OtherVersion);

    // A network battle's lists with its number of seats.
    put(file, encodeReplay(richSeatReplay()));
    ASSERT_TRUE(readSummary(file, summary, version).ok());
    EXPECT_EQ(summary, richSeatReplay().summary);
    EXPECT_EQ(summary.seats, 3);
}

TEST_F(ReplayFilesTest, BadSummariesAreRefused) {
    const Replay r = smallReplay();
    const std::string good = encodeReplay(r);
    const std::string file = path("bad.vrp");
    struct Case {
        const char* what;
        std::string bytes;
        ReadStatus status;
    };
    std::string flipped = good, format = good;
    // prefix - 14 lies in the frame count, and the checksum at the end of the prefix catches the
    // flip.
    flipped[prefixSize(r) - 14] ^= 0x40;  // in the frame count
    // Format 7 is unknown.
    format[8] = 7;
    const std::vector<Case> cases = {
        {"empty", "", ReadStatus::NotAReplay},
        {"other magic", "RIFF" + good.substr(4), ReadStatus::NotAReplay},
        {"cut within the summary", good.substr(0, prefixSize(r) - 1), ReadStatus::Damaged},
        {"a summary byte flipped", flipped, ReadStatus::Damaged},
        {"format 7", format, ReadStatus::OtherVersion},
    };
    for (const Case& c : cases) {
        put(file, c.bytes);
        Summary summary;
        summary.battlefieldName = "kept";
        std::string version = "kept";
        const ReadResult result = readSummary(file, summary, version);
        EXPECT_EQ(result.status, c.status) << c.what << ": " << result.message;
        EXPECT_EQ(result.message.rfind(file + ": ", 0), 0u) << c.what << ": " << result.message;
        // On failure, the summary keeps its old contents.
        EXPECT_EQ(summary.battlefieldName, "kept") << c.what;
        // Only OtherVersion fills in version, with the file's version. That is kThis here, since
        // only the format was changed.
        EXPECT_EQ(version, c.status == ReadStatus::OtherVersion ? kThis : "kept") << c.what;
    }
}

}  // namespace
