#pragma once
// Every message the players of a network battle exchange, and the one decoder that reads them.
// A message is a kind byte and its fields, little-endian, with every count and length bounded
// here; anything else (an unknown kind, a field out of range, bytes left over) is refused whole.
// Nothing here touches the network: the transport hands over bytes and takes bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "replay/Stream.h"

namespace net {

inline constexpr std::uint16_t kProtocolVersion = 2;
inline constexpr std::uint16_t kDefaultPort = 27315;
inline constexpr int kMaxPlayers = 8;
static_assert(kMaxPlayers <= 8, "seat masks are one byte");
inline constexpr std::size_t kMaxNameBytes = 24;
inline constexpr std::size_t kMaxReasonBytes = 200;
inline constexpr std::size_t kMaxFileNameBytes = replay::kMaxTextBytes;
inline constexpr std::size_t kChunkBytes = 16 * 1024;
// Draws outside the battle carried by one step; the music takes one now and then.
inline constexpr std::size_t kMaxJumpsPerStep = 4;
// Aim points beyond this are no place on any battlefield; refusing them keeps every later
// conversion of the aim defined.
inline constexpr float kMaxCoordinate = 1.0e6f;

// Channels: the lobby and the battle's steps are reliable and ordered; pings are neither.
enum Channel : std::uint8_t { kLobbyChannel = 0, kBattleChannel = 1, kPingChannel = 2, kChannelCount = 3 };

// One player's requests for one battle step, as his soldier reads them. The aim is a point on
// the battlefield (every machine's camera differs, the battlefield does not).
struct SeatInput {
    float aimX = 0.0f;
    float aimY = 0.0f;
    std::uint8_t buttons = 0;        // replay::kLeftHeld | kLeftClicked | kRightHeld
    std::uint8_t keys = 0;           // replay::kKeyLeft | kKeyRight | kKeyDown | kKeyUp
    std::uint8_t selectedClass = 0;  // the respawn choice, 0..4
    bool operator==(const SeatInput&) const = default;
};
inline constexpr std::uint8_t kMaxClass = 4;

enum class Side : std::uint8_t { Allied = 0, Axis = 1 };

// Lobby, peer to host.
struct Hello {
    std::uint16_t protocol = kProtocolVersion;
    std::string gameVersion;
    std::string name;
    Side side = Side::Allied;
    bool operator==(const Hello&) const = default;
};
struct SetName {
    std::string name;
    bool operator==(const SetName&) const = default;
};
struct SetSide {
    Side side = Side::Allied;
    bool operator==(const SetSide&) const = default;
};
struct SetReady {
    bool ready = false;
    bool operator==(const SetReady&) const = default;
};
// Asks the host for the battlefield's bytes (the peer lacks a file with its hash).
struct WantBattlefield {
    bool operator==(const WantBattlefield&) const = default;
};

// Lobby, host to peers.
struct LobbyPlayer {
    std::uint8_t seat = 0;
    std::string name;
    Side side = Side::Allied;
    bool ready = false;
    bool operator==(const LobbyPlayer&) const = default;
};
struct Lobby {
    std::uint8_t yourSeat = 0;
    std::string battlefieldName;  // for showing only: the receiver makes its own file name
    std::string themeDirectory;
    std::uint32_t battlefieldBytes = 0;
    std::uint64_t battlefieldHash = 0;
    std::uint8_t difficulty = 1;  // 0 Easy, 1 Average, 2 Hard
    bool weather = false;
    std::vector<LobbyPlayer> players;
    bool operator==(const Lobby&) const = default;
};
struct BattlefieldChunk {
    std::uint32_t offset = 0;
    std::string bytes;  // at most kChunkBytes
    bool operator==(const BattlefieldChunk&) const = default;
};
// The battle begins: every machine starts from this generator state with these seats.
struct Start {
    replay::GeneratorState generator = replay::kBlankGeneratorState;
    std::vector<LobbyPlayer> players;
    bool operator==(const Start&) const = default;
};
// The host refuses or ends: shown to the player as it is.
struct Farewell {
    std::string reason;
    bool operator==(const Farewell&) const = default;
};

// Battle.
// Peer to host: his requests for step `step` (the host knows whose they are by the connection).
struct InputFor {
    std::uint32_t step = 0;
    SeatInput input;
    bool operator==(const InputFor&) const = default;
};
// One step of the battle as every machine advances with it: every seat's requests. The host
// makes it; on the wire it travels as StepChanges.
struct Step {
    std::uint32_t step = 0;
    float elapsed = 1.0f;
    std::uint32_t ticks = 0;
    std::vector<SeatInput> seats;               // one per seat of Start, in seat order
    std::uint8_t computerSeats = 0;             // bit per seat: passed to the computer
    std::vector<replay::GeneratorState> jumps;  // draws outside the battle before this step
    bool operator==(const Step&) const = default;
};
// Host to everyone: one step of the battle with only the seats whose requests differ from the
// step before (before the first step every seat asks for nothing). Most steps change few seats;
// the receiver's lockstep fills in the others.
struct StepChanges {
    std::uint32_t step = 0;
    float elapsed = 1.0f;
    std::uint32_t ticks = 0;
    std::uint8_t computerSeats = 0;             // bit per seat: passed to the computer
    std::uint8_t changedSeats = 0;              // bit per seat whose requests changed
    std::vector<SeatInput> changed;             // one per bit of changedSeats, in seat order
    std::vector<replay::GeneratorState> jumps;  // draws outside the battle before this step
    bool operator==(const StepChanges&) const = default;
};
// Peer to host: the battle's digest after step `step`.
struct DigestAt {
    std::uint32_t step = 0;
    std::uint64_t digest = 0;
    bool operator==(const DigestAt&) const = default;
};
// Host to everyone: a seat passed to the computer (left or stalled), with the line to show.
struct SeatLost {
    std::uint8_t seat = 0;
    std::string line;
    bool operator==(const SeatLost&) const = default;
};
struct Ping {
    std::uint32_t nonce = 0;
    bool reply = false;
    bool operator==(const Ping&) const = default;
};

using Message = std::variant<Hello, SetName, SetSide, SetReady, WantBattlefield, Lobby, BattlefieldChunk,
                             Start, Farewell, InputFor, StepChanges, DigestAt, SeatLost, Ping>;

// The bytes of a message. Every message this encodes decodes to itself; a message outside the
// bounds (a name too long, too many seats) encodes to nothing.
std::string encode(const Message& message);
// The message in `bytes`, or nothing when they are not exactly one well-formed message.
std::optional<Message> decode(std::string_view bytes);

// The channel a message kind travels on.
Channel channelOf(const Message& message);

// A name as shown: printable ASCII only, cut to kMaxNameBytes; "Player" when nothing is left.
std::string cleanName(std::string_view name);
// A text from a peer as shown: printable ASCII only, at most `most` characters kept, no spaces at
// either end; `otherwise` when nothing is left.
std::string printableText(std::string_view text, std::size_t most, std::string_view otherwise);

// `text` cut to at most `most` bytes, never inside a UTF-8 sequence: a reason or a line that
// would be too long for its message is sent shortened rather than not at all.
std::string cutText(std::string_view text, std::size_t most = kMaxReasonBytes);

// The battlefield's check: FNV-1a over its bytes (catches a damaged or different file; the
// transport already guards the bytes on the way).
std::uint64_t battlefieldHash(std::string_view bytes);

}  // namespace net
