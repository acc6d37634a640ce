#pragma once
// A network battle as one machine saw it, kept as a replay: the battlefield and the settings it
// was fought with, the seats, every step the host sent, this machine's digests and the end. The
// file it makes is watched and verified alone afterwards, with nobody connected.
#include <cstdint>
#include <string>

#include "net/Messages.h"
#include "replay/Stream.h"

namespace net {

// What a battle starts from, as this machine knows it when the host's Start arrives.
struct RecordStart {
    std::string gameVersion;      // this program's version
    std::string battlefieldName;  // shown in the list of replays, e.g. "Ashfields.bfd"
    std::string battlefield;      // the battlefield file's bytes the battle was loaded from
    std::string themeDirectory;   // as the battlefield names it
    std::uint8_t difficulty = 1;  // 0 Easy, 1 Average, 2 Hard
    bool weather = false;
    Start start;                  // the generator and the seats
    int viewSeat = -1;            // the seat this machine plays; -1 for a host that plays none
    std::int64_t recordedAt = 0;  // seconds since 1970, when the battle started
};

class BattleRecorder {
  public:
    // Starts a new record (whatever was kept before is dropped). The seats are Start's players.
    void begin(const RecordStart& start);
    // The step this machine advanced its battle with, in order. False (nothing kept) when it is
    // not the next step, does not fit the seats, or the record is full (replay::kMaxSteps).
    bool step(const Step& step);
    // This machine's digest after step `step` (a step already recorded). False when it is not,
    // or when it is not after the last digest kept.
    bool digest(std::uint32_t step, std::uint64_t digest);
    // The battle's end: its outcome, each side's losses and the battle time in time units.
    void end(replay::Outcome outcome, std::int32_t alliedLosses, std::int32_t axisLosses, double battleTime);

    bool recording() const { return recording_; }
    std::uint32_t steps() const { return static_cast<std::uint32_t>(replay_.steps.size()); }
    // The record so far (its summary is complete once end() was called).
    const replay::Replay& replay() const { return replay_; }
    // Hands the record over and stops recording.
    replay::Replay take();

  private:
    replay::Replay replay_;
    double battleTime_ = 0.0;  // the steps' elapsed time so far
    bool recording_ = false;
};

// The conversions between the messages' types and the replay's.
replay::SeatInput toReplay(const SeatInput& input);
SeatInput fromReplay(const replay::SeatInput& input);
// A recorded step as the host sent it (step number `number`), without its draws outside the
// battle (the replay keeps those apart, in its jumps).
Step fromReplay(const replay::SeatStep& step, std::uint32_t number);
// The seats of a recorded battle as Start's players (seat numbers in order, all ready).
std::vector<LobbyPlayer> playersOf(const replay::Replay& replay);

}  // namespace net
