#pragma once
// The battle's input stream: everything that makes one battle differ from another. A header
// (the battlefield's bytes, the sides, the settings the battle reads, the random generator's
// state), then one record per frame of the game with what that frame's battle part read from
// the player's devices and the clock, then a digest of the battle's state every few seconds.
// Replaying the frames through the same battle frame gives the same battle, bit for bit.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace replay {

// The C library generator's whole state (the table and its position), as captured by
// RandomState.
using GeneratorState = std::array<std::uint8_t, 128>;

// Whether `state` is one the generator can run on: the library's additive generator on a table
// of this size (kind 3: 31 words after the first) with its rear position inside the table; the
// front position follows 3 words after it, wrapping. The library trusts the first word
// (5 * rear + kind) and reads wherever it points, so every state from a message or a file is
// checked with this before it goes anywhere near the generator.
inline bool generatorStateSound(const GeneratorState& state) {
    constexpr std::int32_t kKinds = 5, kTableKind = 3, kTableWords = 31;
    static_assert(sizeof(GeneratorState) == 4 * (1 + kTableWords));
    // The word as the library reads it: native order, signed.
    std::int32_t word;
    std::memcpy(&word, state.data(), sizeof word);
    return word >= 0 && word % kKinds == kTableKind && word / kKinds < kTableWords;
}
// The state records hold until one is captured into them: the generator's kind at rear position
// 0 over a table of zeros, so even a record never filled in is one the generator can run on.
inline constexpr GeneratorState kBlankGeneratorState{3};

// What one frame's battle part reads from the devices, the clock and the front end.
struct FrameInput {
    float elapsed = 0.0f;     // the frame's length in time units of 20 ms
    std::uint32_t ticks = 0;  // the millisecond clock at the frame (paces the bullet trails)
    float cursorX = 0.0f;     // the cursor in screen pixels, after the front end had it
    float cursorY = 0.0f;
    float moveX = 0.0f;  // the mouse's movement this frame (moves the camera while waiting)
    float moveY = 0.0f;
    std::uint8_t buttons = 0;  // kLeftHeld | kLeftClicked | kRightHeld
    std::uint8_t keys = 0;     // kKeyLeft | kKeyRight | kKeyDown | kKeyUp (the configured keys)
    std::uint8_t flags = 0;    // kAdvances | kPaused | kAbandoned

    bool operator==(const FrameInput&) const = default;
};

inline constexpr std::uint8_t kLeftHeld = 1;
inline constexpr std::uint8_t kLeftClicked = 2;
inline constexpr std::uint8_t kRightHeld = 4;
inline constexpr std::uint8_t kKeyLeft = 1;
inline constexpr std::uint8_t kKeyRight = 2;
inline constexpr std::uint8_t kKeyDown = 4;    // crouch; also steps the class choice forward
inline constexpr std::uint8_t kKeyUp = 8;      // prone; also steps the class choice back
inline constexpr std::uint8_t kAdvances = 1;   // the battle step ran this frame
inline constexpr std::uint8_t kPaused = 2;     // the pause menu was shown this frame
inline constexpr std::uint8_t kAbandoned = 4;  // the player had left the battle (pause menu Exit)

// A draw from the shared generator made outside the battle (the music's play list) before a
// frame's battle part: the generator is set to `state` before frame `frame` runs. In a network
// replay `frame` counts the battle's steps.
struct GeneratorJump {
    std::uint32_t frame = 0;
    GeneratorState state = kBlankGeneratorState;
    bool operator==(const GeneratorJump&) const = default;
};

// A digest of the whole battle's state after frame `frame` (in a network replay, after step
// `frame`), `battleTime` time units into the battle.
struct Checkpoint {
    std::uint32_t frame = 0;
    double battleTime = 0.0;
    std::uint64_t digest = 0;
    bool operator==(const Checkpoint&) const = default;
};

enum class Outcome : std::uint8_t {
    Unfinished = 0,  // left before either side lost (window closed, signal)
    AlliedWon = 1,
    AxisWon = 2,
    BothLost = 3,   // both sides lost in the same frame
    Abandoned = 4,  // the player chose Exit in the pause menu
};

// What the list of replays shows, kept apart so the list reads it without the frames.
struct Summary {
    std::string battlefieldName;  // the file the battle was fought on, e.g. "Ashfields.bfd"
    std::uint8_t side = 0;        // 0 Allied, 1 Axis
    std::uint8_t difficulty = 1;  // 0 Easy, 1 Average, 2 Hard
    bool weather = false;
    Outcome outcome = Outcome::Unfinished;
    std::int32_t alliedLosses = 0;
    std::int32_t axisLosses = 0;
    double battleTime = 0.0;      // time units of battle (advancing frames only)
    std::uint32_t frames = 0;     // frames recorded (a network replay: steps)
    std::int64_t recordedAt = 0;  // seconds since 1970, when the battle started
    std::uint8_t seats = 0;       // a network battle's players; 0 for a battle of one player
    bool operator==(const Summary&) const = default;
};

// Everything a battle starts from.
struct Header {
    std::string gameVersion;                          // the program that recorded it, e.g. "2.1.0"
    std::string battlefield;                          // the battlefield file's bytes (at most 8 MiB)
    std::string themeDirectory;                       // as the battlefield names it
    GeneratorState generator = kBlankGeneratorState;  // before the battlefield is loaded
    std::int32_t screenWidth = 800;
    std::int32_t screenHeight = 600;
    std::int32_t selectedClass = 0;  // the respawn screen's choice at the start
    bool classKeyLatch = false;
    std::vector<float> weather;  // the weather particles at the start: x, y, fallSpeed, phase, period each
    bool operator==(const Header&) const = default;
};

// A network battle: the people in it, each steering a soldier of his side.
struct Seat {
    std::string name;
    std::uint8_t side = 0;  // 0 Allied, 1 Axis
    bool operator==(const Seat&) const = default;
};

// One seat's requests for one step. The aim is a point on the battlefield.
struct SeatInput {
    float aimX = 0.0f;
    float aimY = 0.0f;
    std::uint8_t buttons = 0;        // kLeftHeld | kLeftClicked | kRightHeld
    std::uint8_t keys = 0;           // kKeyLeft | kKeyRight | kKeyDown | kKeyUp
    std::uint8_t selectedClass = 0;  // the respawn choice, 0..kMaxSeatClass
    bool operator==(const SeatInput&) const = default;
};
inline constexpr std::uint8_t kMaxSeatClass = 4;
// Aim points beyond this are no place on any battlefield.
inline constexpr float kMaxAim = 1.0e6f;
// A step longer than this is no step of a battle.
inline constexpr float kMaxStepElapsed = 10.0f;

// One step of a network battle, as the host sent it to everyone.
struct SeatStep {
    float elapsed = 1.0f;            // time units
    std::uint32_t ticks = 0;         // the host's millisecond clock
    std::uint8_t computerSeats = 0;  // bit per seat: passed to the computer
    std::vector<SeatInput> inputs;   // one per seat, in seat order
    bool operator==(const SeatStep&) const = default;
};

struct Replay {
    Summary summary;
    Header header;
    std::vector<FrameInput> frames;       // a battle of one player; empty in a network replay
    std::vector<GeneratorJump> jumps;     // in frame (step) order
    std::vector<Checkpoint> checkpoints;  // in frame (step) order
    // A network battle (seats not empty): its seats, the seat the recording machine played (-1:
    // a host that plays none) and its steps.
    std::vector<Seat> seats;
    std::int32_t viewSeat = -1;
    std::vector<SeatStep> steps;
    bool network() const { return !seats.empty(); }
    bool operator==(const Replay&) const = default;
};

// Bounds a reader holds any replay to, so that no file can make it allocate without end.
inline constexpr std::size_t kMaxBattlefieldBytes = 8u << 20;
inline constexpr std::size_t kMaxFrames = 3'000'000;  // over 8 hours at 100 frames a second
inline constexpr std::size_t kMaxWeatherValues = 5 * 4096;
inline constexpr std::size_t kMaxTextBytes = 255;  // versions, names, theme directory
// Generator jumps are draws outside the battle (a new music track): a few per hour.
inline constexpr std::size_t kMaxJumps = 65'536;
inline constexpr std::size_t kMaxSeats = 8;
inline constexpr std::size_t kMaxSteps = 720'000;  // four hours at 50 steps a second

// Whether a replay holds this input: aim finite and within kMaxAim, known bits and class.
inline bool seatInputFits(const SeatInput& in) {
    return in.aimX >= -kMaxAim && in.aimX <= kMaxAim && in.aimY >= -kMaxAim && in.aimY <= kMaxAim &&
           in.buttons <= 7 && in.keys <= 15 && in.selectedClass <= kMaxSeatClass;
}

// Whether a replay of `seats` seats holds this step: a length within (0, kMaxStepElapsed], an
// input for each seat that fits, and the computer's seats among them.
inline bool seatStepFits(const SeatStep& step, std::size_t seats) {
    if (!(step.elapsed > 0.0f && step.elapsed <= kMaxStepElapsed) || step.inputs.size() != seats ||
        seats > kMaxSeats || (step.computerSeats >> seats) != 0)
        return false;
    for (const SeatInput& in : step.inputs) {
        if (!seatInputFits(in))
            return false;
    }
    return true;
}

}  // namespace replay
