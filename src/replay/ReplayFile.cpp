/*
 * Reads and writes replay files. A file is an uncompressed prefix (magic, format number, game
 * version, summary and a CRC over them) followed by exactly one zstd frame holding the body. The
 * body stores the header, then frames or network steps column by column, with floats that are
 * whole quarter pixels or whole milliseconds written as small zigzag varints against a prediction,
 * then generator jumps and checkpoints. Writer and putBody build the body; Reader, readPrefix and
 * readBody take it apart in the same order, checking each count against a limit and against the
 * bytes left before allocating.
 */
#include "replay/ReplayFile.h"

#include <zstd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "platform/SafeFile.h"

namespace replay {

namespace {

// High bit, CR LF, ^Z and LF catch 7-bit transfers, line-ending conversions and text-mode reads.
constexpr char kMagic[8] = {'\x89', 'V', 'R', 'P', '\r', '\n', '\x1a', '\n'};
constexpr std::size_t kMagicBytes = sizeof kMagic;
// Read little-endian from the first four bytes after the prefix to tell a zstd frame from anything
// else.
constexpr std::uint32_t kZstdMagic = 0xFD2FB528u;
// Works as a ratio limit of 32768 body bytes per packed byte: decode refuses a larger declared
// size before reserving any memory.
constexpr std::size_t kZstdMostPerByte = (128u << 10) / 4;
// Measured on a ten-minute battle (docs/replay-format.md): levels up to 15 gain about 2 % more
// for several times the time, and the file is written on the game's thread at a battle's end.
constexpr int kCompressionLevel = 7;

// Magic, format, version, name, side..outcome, seats, losses, battle time, frames, recorded at,
// checksum.
constexpr std::size_t kMaxPrefixBytes =
    kMagicBytes + 2 + (1 + kMaxTextBytes) * 2 + 4 + 1 + 2 * 4 + 8 + 4 + 8 + 4;
// readReplay refuses a longer file before holding all of it in memory.
constexpr std::size_t kMaxFileBytes = kMaxPrefixBytes + ZSTD_COMPRESSBOUND(kMaxBodyBytes);

// The fewest bytes one record of each list takes in the body (a one-byte varint per number).
constexpr std::size_t kMinFrameBytes = 6 + 3;
// A jump needs at least a one-byte frame varint and the raw state. A checkpoint needs a one-byte
// varint, an eight-byte time and an eight-byte digest.
constexpr std::size_t kMinJumpBytes = 1 + sizeof(GeneratorState);
constexpr std::size_t kMinCheckpointBytes = 1 + 8 + 8;
// A step's length, clock, computer's seats and changed seats.
constexpr std::size_t kMinStepBytes = 4;

// The most the body can take within the other bounds (a varint of up to 35 bits takes 5 bytes):
// no replay that passes replayProblem() is refused for its size.
// A replay holds frames or steps, never both: the body holds the larger of the two.
constexpr std::size_t kWorstFrameBytes = 4 + kMaxFrames * (5 + 5 + 4 * 5 + 3);
// Seats, the seat watched, the step count, then per step its length, clock, computer's seats,
// changed seats, and per seat its changed fields, two aims (a code and raw bits) and three bytes.
constexpr std::size_t kWorstSeatBytes =
    1 + kMaxSeats * (2 + kMaxTextBytes) + 4 + 4 + kMaxSteps * (5 + 5 + 1 + 1 + kMaxSeats * (1 + 2 * 5 + 3));
// The header fields come in putBody's order: battlefield length and bytes, theme text, generator
// state, screen width, height and class, latch, weather count and values. After them come frames
// or steps (plus the four-byte frame count that a network record still writes), then jumps, then
// checkpoints.
constexpr std::size_t kWorstBodyBytes = (4 + kMaxBattlefieldBytes + 1 + kMaxTextBytes +
                                         sizeof(GeneratorState) + 3 * 4 + 1 + 4 + 4 * kMaxWeatherValues) +
                                        std::max(kWorstFrameBytes, kWorstSeatBytes + 4) +
                                        (4 + kMaxJumps * (5 + sizeof(GeneratorState))) +
                                        (4 + std::max(kMaxFrames, kMaxSteps) * (5 + 8 + 8));
// Raising a limit without raising kMaxBodyBytes stops the build here, rather than producing files
// the reader would refuse.
static_assert(kWorstBodyBytes <= kMaxBodyBytes);

// Computes one entry of the byte-wise CRC table on the fly, with eight shift-and-xor steps.
constexpr std::uint32_t crcStep(std::uint32_t c) {
    for (int k = 0; k < 8; ++k)
        c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    return c;
}

// CRC-32 (the zlib one) of the prefix; the zstd frame carries its own checksum.
std::uint32_t crc32(std::string_view bytes) {
    // Starts and ends with every bit inverted. The prefix is short, so no table is kept.
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = crcStep((c ^ b) & 0xFFu) ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Maps signed to unsigned so that small magnitudes give small varints: 0, -1, 1 and -2 become 0,
// 1, 2 and 3.
std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// Inverse of zigzag. Example: 3 gives 1 xor all ones, which is -2.
std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1u);
}

// The float's bit pattern, used wherever -0, 0 and NaNs must be compared by their bits.
std::uint32_t floatBits(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// ---- writing ----

class Writer {
  public:
    // The bytes written so far; callers also append raw runs to it directly.
    std::string bytes;

    void u8(std::uint8_t v) { bytes += static_cast<char>(v); }
    void u16(std::uint16_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void u64(std::uint64_t v) { little(v, 8); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void f32(float v) { u32(floatBits(v)); }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    // Seven bits per byte, low bits first, with the high bit set while more bytes follow. Example:
    // 300 is written as 0xAC 0x02.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<std::uint8_t>(v));
    }
    void text(const std::string& s) {  // at most kMaxTextBytes, checked before
        u8(static_cast<std::uint8_t>(s.size()));
        bytes += s;
    }

  private:
    // Little-endian: the lowest byte goes first.
    void little(std::uint64_t v, int count) {
        for (int i = 0; i < count; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// A float that is a whole number of 1/divisor steps is stored as that number; the cursor and the
// mouse's movement are whole quarter pixels (the game moves the cursor by three quarters of the
// mouse's counts), a frame's length a whole number of milliseconds (in 20 ms units). Decoding computes
// float(whole) / divisor, so only a value that comes back bit for bit takes this path; the others (NaN, -0,
// fractions) keep their raw bits.
constexpr float kPointerSteps = 4.0f;

// True when v is an exact multiple of 1/divisor whose count fits 32 bits. Example with divisor 4:
// 1.25 gives 5, and 5 / 4 is 1.25 again. 0.1 gives 0, which comes back as 0, so it stays raw. -0
// gives 0, which comes back as +0, so it stays raw too.
bool wholeSteps(float v, float divisor, std::int64_t& whole) {
    if (!std::isfinite(v))
        return false;
    // The product is formed in double, so the range check sees it before anything is rounded to an
    // integer.
    const double scaled = static_cast<double>(v) * divisor;
    if (!(std::fabs(scaled) <= 2147483647.0))
        return false;
    whole = std::llround(scaled);
    // Uses the same float division the reader uses, so only values that decode bit for bit are
    // step-coded.
    return floatBits(static_cast<float>(whole) / divisor) == floatBits(v);
}

// The frame's length in whole milliseconds (the clock's step), 0 when it is not one.
std::uint32_t wholeMilliseconds(float elapsed) {
    std::int64_t whole = 0;
    // Elapsed is counted in 20-millisecond units, so 1.0 gives 20. Negative and fractional lengths
    // give 0.
    return wholeSteps(elapsed, 20.0f, whole) && whole >= 0 ? static_cast<std::uint32_t>(whole) : 0u;
}

// Where a column expects its next whole number. Most columns expect 0, or with `delta` the previous
// whole. A cursor column moves as the game moves its cursor: by the frame's mouse movement (when
// that is a whole number of steps), kept on the screen; while the battle holds the cursor in the
// centre (the player waiting for a soldier), from the centre instead of from where it was.
class Expectation {
  public:
    // A plain column predicts 0, or the previous whole number when delta is set.
    explicit Expectation(bool delta) : delta_(delta) {}
    // A cursor column keeps the screen size and its centre in quarter pixels. Example: a width of
    // 640 gives 2560 and 1280.
    Expectation(float FrameInput::*moves, std::int32_t screen)
        : delta_(true),
          moves_(moves),
          screen_(static_cast<std::int64_t>(screen) * static_cast<std::int64_t>(kPointerSteps)),
          centre_(static_cast<std::int64_t>(screen / 2) * static_cast<std::int64_t>(kPointerSteps)) {}

    // Called for every frame on both sides, raw-coded frames included, so the writer's and the
    // reader's predictions never drift apart. Example: previous 400, a movement of 8 steps and
    // centre 1280 give 408 from there and 1288 from the centre.
    std::int64_t before(const FrameInput& f, float divisor) {
        if (moves_ == nullptr)
            return previous_;
        std::int64_t steps = 0;
        // A movement stored raw counts as no movement.
        if (!wholeSteps(f.*moves_, divisor, steps))
            steps = 0;
        fromThere_ = onScreen(previous_ + steps);
        fromCentre_ = onScreen(centre_ + steps);
        return held_ ? fromCentre_ : fromThere_;
    }
    // The whole number the frame held (only step-coded values count).
    void saw(std::int64_t whole) {
        // Only step-coded values reach here. A raw value leaves the previous whole and the held
        // state as they were.
        if (!delta_)
            return;
        // Held while only the centre's prediction comes true; where both do, nothing is learnt.
        if (moves_ != nullptr)
            held_ = whole == fromCentre_ && (whole != fromThere_ || held_);
        previous_ = whole;
    }

  private:
    // A record of no screen size keeps no cursor on it.
    std::int64_t onScreen(std::int64_t at) const {
        // Clamps into 0 through screen_, both ends included.
        return screen_ > 0 ? std::clamp<std::int64_t>(at, 0, screen_) : at;
    }

    bool delta_;
    // Member pointer to the frame's movement on this axis; null for a plain column.
    float FrameInput::*moves_ = nullptr;
    std::int64_t screen_ = 0;
    std::int64_t centre_ = 0;
    std::int64_t previous_ = 0;
    std::int64_t fromThere_ = 0;
    std::int64_t fromCentre_ = 0;
    // Whether the cursor is taken to be held in the centre. It starts false on both sides.
    bool held_ = false;
};

// One step float: even code zigzag(whole - previous) << 1 (and `previous` moves to it), or code
// 1 and the float's four raw bytes.
void putStepFloat(Writer& w, float v, float divisor, std::int64_t& previous) {
    std::int64_t whole = 0;
    if (wholeSteps(v, divisor, whole)) {
        // Example: whole 5 after previous 3 is a difference of 2, zigzag 4, code 8. The low bit
        // stays clear for every step code.
        w.varint(zigzag(whole - previous) << 1);
        previous = whole;
    } else {
        w.varint(1);
        w.f32(v);
    }
}

// Which fields of a seat's input changed since his previous step.
constexpr std::uint8_t kAimXChanged = 1;
constexpr std::uint8_t kAimYChanged = 2;
constexpr std::uint8_t kButtonsChanged = 4;
constexpr std::uint8_t kKeysChanged = 8;
constexpr std::uint8_t kClassChanged = 16;
constexpr std::uint8_t kAllChanged = 31;

std::uint8_t changes(const SeatInput& now, const SeatInput& before) {
    // Bits, not values: -0 and 0 are two inputs to keep apart.
    return static_cast<std::uint8_t>((floatBits(now.aimX) != floatBits(before.aimX) ? kAimXChanged : 0) |
                                     (floatBits(now.aimY) != floatBits(before.aimY) ? kAimYChanged : 0) |
                                     (now.buttons != before.buttons ? kButtonsChanged : 0) |
                                     (now.keys != before.keys ? kKeysChanged : 0) |
                                     (now.selectedClass != before.selectedClass ? kClassChanged : 0));
}

// A network battle's seats and steps; a single byte 0 for a battle of one player. The steps go
// column by column; the seats' inputs only where they changed since the seat's previous step.
void putSeatSteps(Writer& w, const Replay& r) {
    // The count takes one byte; replayProblem keeps it within kMaxSeats.
    w.u8(static_cast<std::uint8_t>(r.seats.size()));
    if (r.seats.empty())
        return;
    for (const Seat& seat : r.seats) {
        w.text(seat.name);
        w.u8(seat.side);
    }
    w.i32(r.viewSeat);
    const std::vector<SeatStep>& steps = r.steps;
    w.u32(static_cast<std::uint32_t>(steps.size()));
    std::int64_t previous = 0;
    for (const SeatStep& s : steps)
        putStepFloat(w, s.elapsed, 20.0f, previous);
    // The clock column stores how far each step's ticks are from the previous ticks plus the
    // step's whole milliseconds. The 32-bit cast turns a wrapped clock into a small difference
    // too.
    std::uint32_t expected = 0;
    for (const SeatStep& s : steps) {
        expected += wholeMilliseconds(s.elapsed);
        w.varint(zigzag(static_cast<std::int32_t>(s.ticks - expected)));
        expected = s.ticks;
    }
    for (const SeatStep& s : steps)
        w.u8(s.computerSeats);

    // Each field goes to its own column, and the columns are appended after the per-step change
    // masks, so alike bytes sit together for zstd.
    Writer fields, aims, buttons, keys, classes;
    // Both sides start every seat from a default input, so a first step equal to it writes nothing
    // for that seat.
    std::vector<SeatInput> last(r.seats.size());
    // Two running whole numbers per seat, x then y, each moved only by step-coded aims.
    std::vector<std::int64_t> aimWhole(2 * r.seats.size(), 0);
    for (const SeatStep& s : steps) {
        std::uint8_t changed = 0;
        for (std::size_t i = 0; i < s.inputs.size(); ++i) {
            const SeatInput& in = s.inputs[i];
            const std::uint8_t f = changes(in, last[i]);
            if (f == 0)
                continue;
            // Bit i marks seat i; readSeatSteps rejects bits at or above the seat count.
            changed = static_cast<std::uint8_t>(changed | (1u << i));
            fields.u8(f);
            if (f & kAimXChanged)
                putStepFloat(aims, in.aimX, kPointerSteps, aimWhole[2 * i]);
            if (f & kAimYChanged)
                putStepFloat(aims, in.aimY, kPointerSteps, aimWhole[2 * i + 1]);
            if (f & kButtonsChanged)
                buttons.u8(in.buttons);
            if (f & kKeysChanged)
                keys.u8(in.keys);
            if (f & kClassChanged)
                classes.u8(in.selectedClass);
            // Only a changed seat's last input is updated; an unchanged one is already equal.
            last[i] = in;
        }
        w.u8(changed);
    }
    // Columns go in the order readSeatSteps reads them: field masks, aims, buttons, keys, classes.
    for (const Writer* column : {&fields, &aims, &buttons, &keys, &classes})
        w.bytes += column->bytes;
}

// Even code: zigzag(whole - expected) << 1. Code 1: the float's four raw bytes follow.
void putFloats(Writer& w, const std::vector<FrameInput>& frames, float FrameInput::*field, float divisor,
               Expectation expectation) {
    // The prediction is taken before the value is coded, just as readFloats takes it before
    // decoding.
    for (const FrameInput& f : frames) {
        const std::int64_t expected = expectation.before(f, divisor);
        std::int64_t whole = 0;
        if (wholeSteps(f.*field, divisor, whole)) {
            w.varint(zigzag(whole - expected) << 1);
            expectation.saw(whole);
        } else {
            w.varint(1);
            w.f32(f.*field);
        }
    }
}

void putBody(Writer& w, const Replay& r) {
    const Header& h = r.header;
    // Header fields go in the order readBody reads them. The generator state and the weather
    // values are written raw.
    w.u32(static_cast<std::uint32_t>(h.battlefield.size()));
    w.bytes += h.battlefield;
    w.text(h.themeDirectory);
    w.bytes.append(reinterpret_cast<const char*>(h.generator.data()), h.generator.size());
    w.i32(h.screenWidth);
    w.i32(h.screenHeight);
    w.i32(h.selectedClass);
    w.u8(h.classKeyLatch ? 1 : 0);
    w.u32(static_cast<std::uint32_t>(h.weather.size()));
    for (float v : h.weather)
        w.f32(v);

    // Seats and steps come before the frame columns. A one-player battle writes only a zero seat
    // count here.
    putSeatSteps(w, r);

    // Column by column, so that zstd sees long runs of alike bytes.
    const std::vector<FrameInput>& frames = r.frames;
    w.u32(static_cast<std::uint32_t>(frames.size()));
    // Frame lengths are coded in 20 ms steps and predicted as 0 each time, so a steady frame
    // length repeats the same code.
    putFloats(w, frames, &FrameInput::elapsed, 20.0f, Expectation(false));
    std::uint32_t expected = 0;
    for (const FrameInput& f : frames) {
        // The clock moves by about the frame's length: store how far it is off.
        expected += wholeMilliseconds(f.elapsed);
        w.varint(zigzag(static_cast<std::int32_t>(f.ticks - expected)));  // wraps with the clock
        expected = f.ticks;
    }
    // The movement first: the cursor is stored as how far it is from where the movement takes it.
    putFloats(w, frames, &FrameInput::moveX, kPointerSteps, Expectation(false));
    putFloats(w, frames, &FrameInput::moveY, kPointerSteps, Expectation(false));
    // The cursor columns predict from the movement columns, so the reader must decode moveX and
    // moveY before them.
    putFloats(w, frames, &FrameInput::cursorX, kPointerSteps, Expectation(&FrameInput::moveX, h.screenWidth));
    putFloats(w, frames, &FrameInput::cursorY, kPointerSteps,
              Expectation(&FrameInput::moveY, h.screenHeight));
    // Buttons, keys and flags go as raw bytes, one column each.
    for (const FrameInput& f : frames)
        w.u8(f.buttons);
    for (const FrameInput& f : frames)
        w.u8(f.keys);
    for (const FrameInput& f : frames)
        w.u8(f.flags);

    w.u32(static_cast<std::uint32_t>(r.jumps.size()));
    // Jump frames go first and their states after, so the small varints sit together.
    for (const GeneratorJump& j : r.jumps)
        w.varint(j.frame);
    for (const GeneratorJump& j : r.jumps)
        w.bytes.append(reinterpret_cast<const char*>(j.state.data()), j.state.size());

    // Checkpoints go in three columns: frames, battle times, digests.
    w.u32(static_cast<std::uint32_t>(r.checkpoints.size()));
    for (const Checkpoint& c : r.checkpoints)
        w.varint(c.frame);
    for (const Checkpoint& c : r.checkpoints)
        w.f64(c.battleTime);
    for (const Checkpoint& c : r.checkpoints)
        w.u64(c.digest);
}

// ---- reading ----

// Reads little-endian values; the first read past the end makes every later one fail too.
class Reader {
  public:
    // Views the bytes without owning them, so they must outlive the reader.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }

    // Once failed, returns an empty view, so every later read decodes as zero.
    std::string_view take(std::size_t count) {
        if (!ok_ || count > remaining()) {
            ok_ = false;
            return {};
        }
        const std::string_view part = bytes_.substr(position_, count);
        position_ += count;
        return part;
    }
    // After a failed take the part is empty and the result is 0.
    std::uint64_t little(std::size_t count) {
        const std::string_view part = take(count);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < part.size(); ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(part[i])) << (8 * i);
        return v;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(little(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(little(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::uint64_t u64() { return little(8); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    float f32() {
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    double f64() {
        const std::uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // At most ten bytes; a longer one, or one over 64 bits, fails.
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8();
            if (!ok_)
                return 0;
            // The tenth byte, at shift 63, has room for one bit. Any higher bit, the continuation
            // bit included, fails.
            if (shift == 63 && b > 1)
                break;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        // Reached only through the break above: the loop returns on any earlier final byte.
        ok_ = false;
        return 0;
    }
    // A varint that must fit 32 bits.
    std::uint32_t varint32() {
        const std::uint64_t v = varint();
        if (v > std::numeric_limits<std::uint32_t>::max())
            ok_ = false;
        return ok_ ? static_cast<std::uint32_t>(v) : 0;
    }
    // One length byte, then that many bytes. A short input fails the reader and gives an empty
    // string.
    std::string text() { return std::string(take(u8())); }
    void fail() { ok_ = false; }

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

// Versions and names come from the file: keep a message one printable line.
std::string printable(const std::string& s) {
    // Control bytes and DEL become '?'; bytes from 0x80 up pass through.
    std::string out;
    for (unsigned char c : s)
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    return out;
}

// Messages take the form "name: what"; damaged and tooLarge wrap the detail in parentheses.
ReadResult fail(ReadStatus status, const std::string& name, const std::string& what) {
    return {status, name + ": " + what};
}
ReadResult damaged(const std::string& name, const std::string& what) {
    return fail(ReadStatus::Damaged, name, "damaged (" + what + ")");
}
ReadResult tooLarge(const std::string& name, const std::string& what) {
    return fail(ReadStatus::TooLarge, name, "too large (" + what + ")");
}

bool readFloats(Reader& r, std::vector<FrameInput>& frames, float FrameInput::*field, float divisor,
                Expectation expectation) {
    // Mirrors putFloats: the prediction is made before each code is read, and only step codes
    // update it.
    for (FrameInput& f : frames) {
        const std::int64_t expected = expectation.before(f, divisor);
        const std::uint64_t code = r.varint();
        if (!r.ok())
            return false;
        if (code == 1) {
            f.*field = r.f32();
        } else if (code & 1u) {
            // Odd codes other than 1 are never written.
            return false;
        } else {
            const std::int64_t whole = expected + unzigzag(code >> 1);
            // A whole number outside 32 bits is refused, since a field cannot hold it.
            if (whole < std::numeric_limits<std::int32_t>::min() ||
                whole > std::numeric_limits<std::int32_t>::max())
                return false;
            f.*field = static_cast<float>(whole) / divisor;
            expectation.saw(whole);
        }
    }
    return r.ok();
}

// One step float (putStepFloat); false on a malformed code or a whole number out of range.
bool readStepFloat(Reader& r, float divisor, std::int64_t& previous, float& out) {
    const std::uint64_t code = r.varint();
    if (!r.ok())
        return false;
    if (code == 1) {
        out = r.f32();
        return r.ok();
    }
    if (code & 1u)
        return false;
    const std::int64_t whole = previous + unzigzag(code >> 1);
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<float>(whole) / divisor;
    previous = whole;
    return true;
}

// The seats and steps of a network battle (putSeatSteps); nothing for a battle of one player.
ReadResult readSeatSteps(Reader& r, const std::string& name, Replay& out) {
    const std::uint8_t seatCount = r.u8();
    if (!r.ok())
        return damaged(name, "it ends before the seats");
    if (seatCount > kMaxSeats)
        return tooLarge(name, std::to_string(seatCount) + " seats; at most " + std::to_string(kMaxSeats));
    // An empty ReadResult is success; a one-player battle has no seats or steps.
    if (seatCount == 0)
        return {};
    out.seats.resize(seatCount);
    for (Seat& seat : out.seats) {
        seat.name = r.text();
        seat.side = r.u8();
        // The side is checked only after a good read; a short read is reported after the loop.
        if (r.ok() && seat.side > 1)
            return damaged(name, "a seat's side is neither Allied nor Axis");
    }
    out.viewSeat = r.i32();
    const std::uint32_t stepCount = r.u32();
    if (!r.ok())
        return damaged(name, "it ends within the seats");
    // -1 is accepted as well as the index of any real seat.
    if (out.viewSeat < -1 || out.viewSeat >= seatCount)
        return damaged(name, "the seat watched is no seat of the battle");
    if (stepCount > kMaxSteps)
        return tooLarge(name, std::to_string(stepCount) + " steps; at most " + std::to_string(kMaxSteps));
    // Each step takes at least four bytes, so the count is checked against what is left before
    // resize allocates.
    if (stepCount > r.remaining() / kMinStepBytes)
        return damaged(name, "it declares more steps than it holds");

    std::vector<SeatStep>& steps = out.steps;
    steps.resize(stepCount);
    std::int64_t previous = 0;
    for (SeatStep& s : steps) {
        if (!readStepFloat(r, 20.0f, previous, s.elapsed))
            return damaged(name, "the steps' lengths are cut short or malformed");
    }
    std::uint32_t expected = 0;
    for (SeatStep& s : steps) {
        expected += wholeMilliseconds(s.elapsed);
        const std::uint64_t code = r.varint();
        // A clock difference over 32 bits fails the reader. The addition wraps just as the
        // writer's subtraction did.
        if (code > std::numeric_limits<std::uint32_t>::max())
            r.fail();
        s.ticks = expected + static_cast<std::uint32_t>(unzigzag(code));
        expected = s.ticks;
    }
    for (SeatStep& s : steps)
        s.computerSeats = r.u8();
    std::vector<std::uint8_t> changed(stepCount);
    std::size_t entries = 0;
    for (std::uint8_t& c : changed) {
        c = r.u8();
        // Example: with three seats, a mask of 8 or more names a fourth seat.
        if (r.ok() && (c >> seatCount) != 0)
            return damaged(name, "a step changes the input of a seat the battle does not have");
        entries += static_cast<std::size_t>(std::popcount(c));
    }
    if (!r.ok())
        return damaged(name, "the steps are cut short");
    // Each set bit promises one field byte, so their total is checked before they are allocated.
    if (entries > r.remaining())
        return damaged(name, "it declares more changed inputs than it holds");
    std::vector<std::uint8_t> fields(entries);
    for (std::uint8_t& f : fields) {
        f = r.u8();
        // 0 would mean a changed seat with nothing changed; anything above kAllChanged names
        // unknown fields.
        if (f == 0 || f > kAllChanged)
            return damaged(name, "a changed input names no field or an unknown one");
    }

    // Each pass carries one field from step to step and takes the changed values from its column.
    std::vector<std::int64_t> aimWhole(2 * std::size_t{seatCount}, 0);
    // entry walks the field masks in the same step-then-seat order the writer filled them.
    std::size_t entry = 0;
    bool aimsOk = true;
    for (std::size_t k = 0; k < stepCount && aimsOk; ++k) {
        // Each step starts as a copy of the previous step's inputs, and the first as defaults,
        // matching the writer's last.
        steps[k].inputs = k == 0 ? std::vector<SeatInput>(seatCount) : steps[k - 1].inputs;
        for (std::size_t i = 0; i < seatCount; ++i) {
            if (!(changed[k] & (1u << i)))
                continue;
            const std::uint8_t f = fields[entry++];
            SeatInput& in = steps[k].inputs[i];
            if (f & kAimXChanged)
                aimsOk = aimsOk && readStepFloat(r, kPointerSteps, aimWhole[2 * i], in.aimX);
            if (f & kAimYChanged)
                aimsOk = aimsOk && readStepFloat(r, kPointerSteps, aimWhole[2 * i + 1], in.aimY);
        }
    }
    if (!aimsOk)
        return damaged(name, "the seats' aims are cut short or malformed");
    // Three more passes over the same masks, one per byte field, each reading its own column in
    // turn.
    const std::pair<std::uint8_t, std::uint8_t SeatInput::*> bytes[] = {
        {kButtonsChanged, &SeatInput::buttons},
        {kKeysChanged, &SeatInput::keys},
        {kClassChanged, &SeatInput::selectedClass}};
    for (const auto& [bit, field] : bytes) {
        entry = 0;
        for (std::size_t k = 0; k < stepCount; ++k) {
            for (std::size_t i = 0; i < seatCount; ++i) {
                SeatInput& in = steps[k].inputs[i];
                in.*field = k == 0 ? std::uint8_t{0} : steps[k - 1].inputs[i].*field;
                // The short-circuit consumes a field mask only for a changed seat, which keeps
                // entry in step with the writer's order.
                if ((changed[k] & (1u << i)) && (fields[entry++] & bit))
                    in.*field = r.u8();
            }
        }
    }
    if (!r.ok())
        return damaged(name, "the seats' inputs are cut short");
    for (std::size_t k = 0; k < stepCount; ++k) {
        if (!seatStepFits(steps[k], seatCount)) {
            return damaged(name, "step " + std::to_string(k) +
                                     " holds a length, a computer's seat, an aim, a button, a key or a "
                                     "class out of range");
        }
    }
    return {};
}

// The prefix's contents; size is the offset where the zstd frame begins.
struct Prefix {
    std::string version;
    Summary summary;
    std::size_t size = 0;
};

// Magic, format number and version sit at the same places in every format, so a reader can name
// the version of a file it cannot read. `thisVersion` null: any game version is accepted.
ReadResult readPrefix(std::string_view bytes, const std::string& name, const std::string* thisVersion,
                      Prefix& p) {
    if (bytes.empty())
        return fail(ReadStatus::NotAReplay, name, "not a Velmora replay (the file is empty)");
    // A file shorter than the magic is refused as not a replay, not as a damaged one.
    if (bytes.size() < kMagicBytes || std::memcmp(bytes.data(), kMagic, kMagicBytes) != 0)
        return fail(ReadStatus::NotAReplay, name, "not a Velmora replay");
    Reader r(bytes);
    r.take(kMagicBytes);
    const std::uint16_t format = r.u16();
    if (!r.ok())
        return damaged(name, "it ends after the magic");
    // The version is read before the format is judged so that an other-format message can name it.
    // If this read fails, the message leaves the version out.
    p.version = r.text();
    if (format != kFormatVersion) {
        std::string what = "replay format " + std::to_string(format);
        if (r.ok())
            what += " (recorded by Velmora " + printable(p.version) + ")";
        what += thisVersion ? "; this is Velmora " + printable(*thisVersion) + ", which" : "; this program";
        return fail(ReadStatus::OtherVersion, name, what + " reads format " + std::to_string(kFormatVersion));
    }
    if (!r.ok())
        return damaged(name, "it ends within the version");

    Summary& s = p.summary;
    s.battlefieldName = r.text();
    s.side = r.u8();
    s.difficulty = r.u8();
    const std::uint8_t weather = r.u8();
    const std::uint8_t outcome = r.u8();
    s.seats = r.u8();
    s.alliedLosses = r.i32();
    s.axisLosses = r.i32();
    s.battleTime = r.f64();
    s.frames = r.u32();
    s.recordedAt = r.i64();
    // The CRC covers every byte from the magic up to this point.
    const std::size_t checked = r.position();
    const std::uint32_t crc = r.u32();
    if (!r.ok())
        return damaged(name, "it ends within the summary");
    // The checksum is checked before the version is compared, so a damaged version is reported as
    // damage, not as another version.
    if (crc != crc32(bytes.substr(0, checked)))
        return damaged(name, "the summary's checksum does not match");
    if (thisVersion && p.version != *thisVersion) {
        return fail(
            ReadStatus::OtherVersion, name,
            "recorded by Velmora " + printable(p.version) + "; this is Velmora " + printable(*thisVersion));
    }
    if (s.side > 1 || s.difficulty > 2 || weather > 1 || outcome > 4)
        return damaged(name, "the summary holds an unknown side, difficulty, weather or outcome");
    s.weather = weather == 1;
    s.outcome = static_cast<Outcome>(outcome);
    if (s.seats > kMaxSeats)
        return damaged(name, "the summary holds more than " + std::to_string(kMaxSeats) + " seats");
    p.size = r.position();
    return {};
}

ReadResult readBody(std::string_view body, const std::string& name, Replay& out) {
    Reader r(body);
    ReadResult result;
    Header& h = out.header;
    const std::uint32_t battlefieldBytes = r.u32();
    // The limit is checked before take, so a huge declared size reads nothing further.
    if (r.ok() && battlefieldBytes > kMaxBattlefieldBytes) {
        return tooLarge(name, "a battlefield of " + std::to_string(battlefieldBytes) + " bytes; at most " +
                                  std::to_string(kMaxBattlefieldBytes));
    }
    h.battlefield = std::string(r.take(battlefieldBytes));
    h.themeDirectory = r.text();
    const std::string_view generator = r.take(h.generator.size());
    if (r.ok()) {
        std::memcpy(h.generator.data(), generator.data(), h.generator.size());
        // generatorStateSound must accept the state before the header keeps it.
        if (!generatorStateSound(h.generator))
            return damaged(name, "the generator state at its start is not one the generator can run on");
    }
    h.screenWidth = r.i32();
    h.screenHeight = r.i32();
    h.selectedClass = r.i32();
    const std::uint8_t latch = r.u8();
    if (r.ok() && latch > 1)
        return damaged(name, "the class key latch is neither 0 nor 1");
    h.classKeyLatch = latch == 1;
    const std::uint32_t weatherValues = r.u32();
    if (!r.ok())
        return damaged(name, "it ends within the header");
    if (weatherValues > kMaxWeatherValues) {
        return tooLarge(name, std::to_string(weatherValues) + " weather values; at most " +
                                  std::to_string(kMaxWeatherValues));
    }
    // Weather comes in particles of five values, and each value takes four bytes.
    if (weatherValues % 5 != 0 || weatherValues > r.remaining() / 4)
        return damaged(name, "the weather values are cut short");
    h.weather.resize(weatherValues);
    for (float& v : h.weather)
        v = r.f32();

    result = readSeatSteps(r, name, out);
    if (!result.ok())
        return result;
    // The seat count in the CRC-checked summary must agree with the body.
    if (out.seats.size() != out.summary.seats)
        return damaged(name, "the summary's seat count differs from the seats");

    // Network records also write this count, as 0.
    const std::uint32_t frameCount = r.u32();
    if (!r.ok())
        return damaged(name, "it ends within the header");
    if (frameCount > kMaxFrames)
        return tooLarge(name, std::to_string(frameCount) + " frames; at most " + std::to_string(kMaxFrames));
    // Each frame takes at least nine bytes: six varint columns and three byte columns.
    if (frameCount > r.remaining() / kMinFrameBytes)
        return damaged(name, "it declares more frames than it holds");
    if (frameCount > 0 && out.network())
        return damaged(name, "a network battle's replay holds frames");
    // Jumps and checkpoints count frames, or a network battle's steps.
    const std::size_t records = out.network() ? out.steps.size() : frameCount;
    std::vector<FrameInput>& frames = out.frames;
    frames.resize(frameCount);
    // columns collects the float columns' results. The byte columns below are read regardless, and
    // r.ok() catches a short input.
    bool columns = readFloats(r, frames, &FrameInput::elapsed, 20.0f, Expectation(false));
    std::uint32_t expected = 0;
    for (FrameInput& f : frames) {
        expected += wholeMilliseconds(f.elapsed);
        const std::uint64_t code = r.varint();
        if (code > std::numeric_limits<std::uint32_t>::max())
            r.fail();
        f.ticks = expected + static_cast<std::uint32_t>(unzigzag(code));
        expected = f.ticks;
    }
    // moveX and moveY are decoded before the cursor columns because the cursor's prediction reads
    // them.
    columns = columns && r.ok() &&
              readFloats(r, frames, &FrameInput::moveX, kPointerSteps, Expectation(false)) &&
              readFloats(r, frames, &FrameInput::moveY, kPointerSteps, Expectation(false)) &&
              readFloats(r, frames, &FrameInput::cursorX, kPointerSteps,
                         Expectation(&FrameInput::moveX, h.screenWidth)) &&
              readFloats(r, frames, &FrameInput::cursorY, kPointerSteps,
                         Expectation(&FrameInput::moveY, h.screenHeight));
    for (FrameInput& f : frames)
        f.buttons = r.u8();
    for (FrameInput& f : frames)
        f.keys = r.u8();
    for (FrameInput& f : frames)
        f.flags = r.u8();
    if (!columns || !r.ok())
        return damaged(name, "the frames are cut short or malformed");

    const std::uint32_t jumpCount = r.u32();
    if (!r.ok())
        return damaged(name, "it ends before the generator jumps");
    if (jumpCount > kMaxJumps)
        return tooLarge(name,
                        std::to_string(jumpCount) + " generator jumps; at most " + std::to_string(kMaxJumps));
    if (jumpCount > r.remaining() / kMinJumpBytes)
        return damaged(name, "it declares more generator jumps than it holds");
    out.jumps.resize(jumpCount);
    std::uint32_t previous = 0;
    for (GeneratorJump& j : out.jumps) {
        j.frame = r.varint32();
        if (!r.ok())
            return damaged(name, "the generator jumps are cut short or malformed");
        // Jumps may share a frame, in which case Playback takes the last of them, but they may not
        // go backward.
        if (j.frame < previous || j.frame >= records)
            return damaged(name, "a generator jump is out of frame order or past the last frame");
        previous = j.frame;
    }
    // The states follow all the frame varints, in the same order.
    for (GeneratorJump& j : out.jumps) {
        const std::string_view state = r.take(j.state.size());
        if (!r.ok())
            return damaged(name, "the generator jumps are cut short");
        std::memcpy(j.state.data(), state.data(), j.state.size());
        if (!generatorStateSound(j.state))
            return damaged(name, "a generator jump's state is not one the generator can run on");
    }

    const std::uint32_t checkpointCount = r.u32();
    if (!r.ok())
        return damaged(name, "it ends before the checkpoints");
    // At most one checkpoint per record is allowed, and each takes at least 17 bytes.
    if (checkpointCount > records || checkpointCount > r.remaining() / kMinCheckpointBytes)
        return damaged(name, "it declares more checkpoints than it holds");
    out.checkpoints.resize(checkpointCount);
    for (std::size_t i = 0; i < out.checkpoints.size(); ++i) {
        Checkpoint& c = out.checkpoints[i];
        c.frame = r.varint32();
        if (!r.ok())
            return damaged(name, "the checkpoints are cut short or malformed");
        // Checkpoint frames must strictly increase, unlike jump frames.
        if ((i > 0 && c.frame <= out.checkpoints[i - 1].frame) || c.frame >= records)
            return damaged(name, "a checkpoint is out of frame order or past the last frame");
    }
    for (Checkpoint& c : out.checkpoints)
        c.battleTime = r.f64();
    for (Checkpoint& c : out.checkpoints)
        c.digest = r.u64();
    if (!r.ok())
        return damaged(name, "the checkpoints are cut short");
    // The body must be used up exactly; trailing bytes count as damage.
    if (r.remaining() != 0)
        return damaged(name, std::to_string(r.remaining()) + " bytes are left over after the checkpoints");
    return {};
}

ReadResult decode(std::string_view bytes, const std::string& name, const std::string& thisVersion,
                  Replay& out) {
    Prefix prefix;
    ReadResult result = readPrefix(bytes, name, &thisVersion, prefix);
    if (!result.ok())
        return result;

    // Everything after the prefix must be a single zstd frame; fewer than four bytes cannot even
    // hold its magic.
    const std::string_view packed = bytes.substr(prefix.size);
    if (packed.size() < 4 || Reader(packed).u32() != kZstdMagic)
        return damaged(name, "the compressed part is missing");
    // The frame's compressed length is found from its own headers, and any bytes past it are
    // refused.
    const std::size_t packedSize = ZSTD_findFrameCompressedSize(packed.data(), packed.size());
    if (ZSTD_isError(packedSize))
        return damaged(name, "the compressed part is cut short or corrupt");
    if (packedSize != packed.size())
        return damaged(name,
                       std::to_string(packed.size() - packedSize) + " bytes follow the compressed part");
    // The buffer is sized from the declared content size, so a frame that does not declare it is
    // refused.
    const unsigned long long declared = ZSTD_getFrameContentSize(packed.data(), packed.size());
    if (declared == ZSTD_CONTENTSIZE_UNKNOWN || declared == ZSTD_CONTENTSIZE_ERROR)
        return damaged(name, "the compressed part does not declare its size");
    if (declared > kMaxBodyBytes) {
        return tooLarge(name, "it declares " + std::to_string(declared) + " bytes of battle data; at most " +
                                  std::to_string(kMaxBodyBytes));
    }
    // No zstd block makes more than 128 KiB, and none takes fewer than 4 bytes.
    if (declared / kZstdMostPerByte > packed.size())
        return damaged(name, "the compressed part declares more than it can hold");
    // Not zero-filled: a frame that lies about its size touches no more memory than it fills.
    const std::size_t size = static_cast<std::size_t>(declared);
    const auto body = std::make_unique_for_overwrite<char[]>(size);
    const std::size_t unpacked = ZSTD_decompress(body.get(), size, packed.data(), packed.size());
    if (ZSTD_isError(unpacked))
        return damaged(name, std::string("the compressed part is corrupt: ") + ZSTD_getErrorName(unpacked));
    // A frame that yields fewer bytes than it declared is refused, so readBody never sees
    // unwritten memory.
    if (unpacked != size)
        return damaged(name, "the compressed part is shorter than it declares");

    // Decodes into a local replay and moves it out only on success, so out is left as it was on
    // any failure.
    Replay replay;
    replay.summary = prefix.summary;
    replay.header.gameVersion = prefix.version;
    result = readBody(std::string_view(body.get(), size), name, replay);
    if (result.ok())
        out = std::move(replay);
    return result;
}

std::string openError(const std::string& path) {
    // errno is copied first, before building the message can change it. EINVAL is reported as not
    // a regular file.
    const int error = errno;
    if (error == EINVAL)
        return path + ": cannot be opened (not a regular file)";
    return path + ": cannot be opened (" + std::strerror(error) + ")";
}

}  // namespace

// Returns the first problem as a message, or an empty string when the replay can be written. Its
// rules match what readPrefix and readBody demand.
std::string replayProblem(const Replay& replay) {
    const Header& h = replay.header;
    const Summary& s = replay.summary;
    if (h.gameVersion.size() > kMaxTextBytes || s.battlefieldName.size() > kMaxTextBytes ||
        h.themeDirectory.size() > kMaxTextBytes)
        return "a version, battlefield name or theme directory is longer than " +
               std::to_string(kMaxTextBytes) + " bytes";
    if (s.side > 1 || s.difficulty > 2 || static_cast<unsigned>(s.outcome) > 4)
        return "the summary holds an unknown side, difficulty or outcome";
    if (h.battlefield.size() > kMaxBattlefieldBytes)
        return "the battlefield is larger than " + std::to_string(kMaxBattlefieldBytes) + " bytes";
    if (h.weather.size() > kMaxWeatherValues || h.weather.size() % 5 != 0)
        return "the weather is not whole particles of five values, at most " +
               std::to_string(kMaxWeatherValues);
    if (replay.frames.size() > kMaxFrames)
        return "more than " + std::to_string(kMaxFrames) + " frames";
    if (replay.seats.size() > kMaxSeats)
        return "more than " + std::to_string(kMaxSeats) + " seats";
    if (s.seats != replay.seats.size())
        return "the summary's seat count differs from the seats";
    for (const Seat& seat : replay.seats) {
        if (seat.name.size() > kMaxTextBytes || seat.side > 1)
            return "a seat's name is longer than " + std::to_string(kMaxTextBytes) +
                   " bytes or its side unknown";
    }
    if (replay.network()) {
        if (!replay.frames.empty())
            return "a network battle with frames";
        if (replay.viewSeat < -1 || replay.viewSeat >= static_cast<std::int32_t>(replay.seats.size()))
            return "the seat watched is no seat of the battle";
        if (replay.steps.size() > kMaxSteps)
            return "more than " + std::to_string(kMaxSteps) + " steps";
        for (std::size_t i = 0; i < replay.steps.size(); ++i) {
            if (!seatStepFits(replay.steps[i], replay.seats.size()))
                return "step " + std::to_string(i) + " does not fit the seats or holds a value out of range";
        }
    } else if (!replay.steps.empty() || replay.viewSeat != -1) {
        return "steps or a seat watched without seats";
    }
    // Jumps and checkpoints are counted against steps for a network battle and against frames
    // otherwise, as readBody does.
    const std::size_t records = replay.network() ? replay.steps.size() : replay.frames.size();
    if (!generatorStateSound(replay.header.generator))
        return "the generator state at its start is not one the generator can run on";
    if (replay.jumps.size() > kMaxJumps)
        return "more than " + std::to_string(kMaxJumps) + " generator jumps";
    for (std::size_t i = 0; i < replay.jumps.size(); ++i) {
        const std::uint32_t frame = replay.jumps[i].frame;
        if (frame >= records || (i > 0 && frame < replay.jumps[i - 1].frame))
            return "generator jump " + std::to_string(i) + " is out of frame order or past the last frame";
        if (!generatorStateSound(replay.jumps[i].state))
            return "generator jump " + std::to_string(i) + " holds a state the generator cannot run on";
    }
    for (std::size_t i = 0; i < replay.checkpoints.size(); ++i) {
        const std::uint32_t frame = replay.checkpoints[i].frame;
        if (frame >= records || (i > 0 && frame <= replay.checkpoints[i - 1].frame))
            return "checkpoint " + std::to_string(i) + " is out of frame order or past the last frame";
    }
    return {};
}

// Returns empty on a problem or a compressor failure; writeReplay runs replayProblem first to tell
// the two apart.
std::string encodeReplay(const Replay& replay) {
    if (!replayProblem(replay).empty())
        return {};
    Writer prefix;
    prefix.bytes.append(kMagic, kMagicBytes);
    prefix.u16(kFormatVersion);
    prefix.text(replay.header.gameVersion);
    const Summary& s = replay.summary;
    prefix.text(s.battlefieldName);
    prefix.u8(s.side);
    prefix.u8(s.difficulty);
    prefix.u8(s.weather ? 1 : 0);
    prefix.u8(static_cast<std::uint8_t>(s.outcome));
    prefix.u8(s.seats);
    prefix.i32(s.alliedLosses);
    prefix.i32(s.axisLosses);
    prefix.f64(s.battleTime);
    prefix.u32(s.frames);
    prefix.i64(s.recordedAt);
    // The CRC covers every prefix byte written so far.
    prefix.u32(crc32(prefix.bytes));

    Writer body;
    putBody(body, replay);

    // The deleter frees the context on every return path.
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), ZSTD_freeCCtx);
    // With the checksum flag, the zstd frame carries a checksum of the body, which decompression
    // checks.
    if (!context ||
        ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, kCompressionLevel)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1)))
        return {};
    std::string file = std::move(prefix.bytes);
    const std::size_t start = file.size();
    // The output is sized for the worst case and then trimmed to what the compressor produced.
    file.resize(start + ZSTD_compressBound(body.bytes.size()));
    const std::size_t packed = ZSTD_compress2(context.get(), file.data() + start, file.size() - start,
                                              body.bytes.data(), body.bytes.size());
    if (ZSTD_isError(packed))
        return {};
    file.resize(start + packed);
    return file;
}

bool writeReplay(const std::string& path, const Replay& replay, std::string& error) {
    const std::string problem = replayProblem(replay);
    if (!problem.empty()) {
        error = path + ": not saved (" + problem + ")";
        return false;
    }
    const std::string bytes = encodeReplay(replay);
    if (bytes.empty()) {
        error = path + ": not saved (the compressor failed)";
        return false;
    }
    // errno is read right after the failed replace, for the message.
    if (!platform::replaceFile(path, bytes)) {
        error = path + ": could not be saved (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

ReadResult decodeReplay(std::string_view bytes, const std::string& thisVersion, Replay& out,
                        const std::string& name) {
    // Decodes bytes already in memory; name only labels the messages.
    return decode(bytes, name, thisVersion, out);
}

ReadResult readReplay(const std::string& path, const std::string& thisVersion, Replay& out) {
    std::string bytes;
    // The size cap applies while reading, so an oversized file is refused without being decoded.
    switch (platform::readRegularFile(path, kMaxFileBytes, bytes)) {
        case platform::ReadResult::Ok:
            break;
        case platform::ReadResult::CannotOpen:
            return {ReadStatus::CannotOpen, openError(path)};
        case platform::ReadResult::TooLarge:
            return tooLarge(path, "over " + std::to_string(kMaxFileBytes) + " bytes");
        case platform::ReadResult::ReadError:
            return fail(ReadStatus::CannotOpen, path, "cannot be read");
    }
    return decode(bytes, path, thisVersion, out);
}

ReadResult readSummary(const std::string& path, Summary& out, std::string& recordedVersion) {
    std::FILE* file = platform::openRegularStream(path);
    if (!file)
        return {ReadStatus::CannotOpen, openError(path)};
    // kMaxPrefixBytes covers the longest prefix, so the body is never read. A shorter file just
    // yields fewer bytes, and readPrefix reports what is missing.
    std::string bytes(kMaxPrefixBytes, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed)
        return fail(ReadStatus::CannotOpen, path, "cannot be read");
    Prefix prefix;
    // No game version is demanded, so files from other game versions can be listed, but the format
    // must still match.
    const ReadResult result = readPrefix(bytes, path, nullptr, prefix);
    // The version is filled on success and on a version mismatch. It may be empty when the format
    // differs and the version text was cut short.
    if (result.ok() || result.status == ReadStatus::OtherVersion)
        recordedVersion = prefix.version;
    if (result.ok())
        out = prefix.summary;
    return result;
}

}  // namespace replay
