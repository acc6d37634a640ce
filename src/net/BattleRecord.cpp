/*
 * Builds a replay::Replay from a network battle. begin() fills the header, summary and seats,
 * step() appends each step in order with its jumps, and digest() adds checkpoints after steps
 * already recorded. end() writes the outcome, and take() hands the whole record over and resets
 * the recorder. The free functions convert between the messages' step and input types and the
 * replay's, field by field in the same order.
 */
#include "net/BattleRecord.h"

#include <utility>

namespace net {

void BattleRecorder::begin(const RecordStart& start) {
    // Drops the steps, jumps and checkpoints of any earlier battle.
    replay_ = {};
    battleTime_ = 0.0;
    replay::Header& h = replay_.header;
    h.gameVersion = start.gameVersion;
    h.battlefield = start.battlefield;
    h.themeDirectory = start.themeDirectory;
    h.generator = start.start.generator;
    replay::Summary& s = replay_.summary;
    s.battlefieldName = start.battlefieldName;
    s.difficulty = start.difficulty;
    s.weather = start.weather;
    s.recordedAt = start.recordedAt;
    for (const LobbyPlayer& p : start.start.players)
        replay_.seats.push_back({p.name, static_cast<std::uint8_t>(p.side)});
    s.seats = static_cast<std::uint8_t>(replay_.seats.size());
    // A viewSeat outside the seats, such as -1, records no view seat and side 0.
    const bool plays = start.viewSeat >= 0 && start.viewSeat < static_cast<int>(replay_.seats.size());
    replay_.viewSeat = plays ? start.viewSeat : -1;
    s.side = plays ? replay_.seats[static_cast<std::size_t>(start.viewSeat)].side : 0;
    recording_ = true;
}

bool BattleRecorder::step(const Step& step) {
    // Every check comes before any change, so a refused step leaves the record as it was. The step
    // number must equal the count of steps kept: step 3 only after steps 0 to 2.
    if (!recording_ || step.step != replay_.steps.size() || step.seats.size() != replay_.seats.size() ||
        replay_.steps.size() >= replay::kMaxSteps ||
        replay_.jumps.size() + step.jumps.size() > replay::kMaxJumps)
        return false;
    replay::SeatStep kept;
    kept.elapsed = step.elapsed;
    kept.ticks = step.ticks;
    kept.computerSeats = step.computerSeats;
    kept.inputs.reserve(step.seats.size());
    for (const SeatInput& in : step.seats)
        kept.inputs.push_back(toReplay(in));
    if (!replay::seatStepFits(kept, replay_.seats.size()))
        return false;
    for (const replay::GeneratorState& jump : step.jumps)
        replay_.jumps.push_back({step.step, jump});
    replay_.steps.push_back(std::move(kept));
    battleTime_ += static_cast<double>(step.elapsed);
    replay_.summary.frames = static_cast<std::uint32_t>(replay_.steps.size());
    return true;
}

bool BattleRecorder::digest(std::uint32_t step, std::uint64_t digest) {
    // Checkpoints stay in strictly rising step order, so a repeated or older step is refused.
    if (!recording_ || step >= replay_.steps.size() ||
        (!replay_.checkpoints.empty() && step <= replay_.checkpoints.back().frame))
        return false;
    // For the newest step the running sum serves. For an older step the elapsed values of steps 0
    // to `step` are added again: elapsed 2, 2, 3 with a digest after step 1 gives 4.
    double time = battleTime_;
    if (step + 1 != replay_.steps.size()) {
        time = 0.0;
        for (std::uint32_t i = 0; i <= step; ++i)
            time += static_cast<double>(replay_.steps[i].elapsed);
    }
    replay_.checkpoints.push_back({step, time, digest});
    return true;
}

void BattleRecorder::end(replay::Outcome outcome, std::int32_t alliedLosses, std::int32_t axisLosses,
                         double battleTime) {
    // Only the summary is set; recording_ is neither checked nor changed, and take() is what stops
    // recording.
    replay::Summary& s = replay_.summary;
    s.outcome = outcome;
    s.alliedLosses = alliedLosses;
    s.axisLosses = axisLosses;
    s.battleTime = battleTime;
}

replay::Replay BattleRecorder::take() {
    recording_ = false;
    replay::Replay out = std::move(replay_);
    // A moved-from replay is in a valid but unspecified state, so it is reset explicitly.
    replay_ = {};
    battleTime_ = 0.0;
    return out;
}

replay::SeatInput toReplay(const SeatInput& input) {
    return {input.aimX, input.aimY, input.buttons, input.keys, input.selectedClass};
}

SeatInput fromReplay(const replay::SeatInput& input) {
    return {input.aimX, input.aimY, input.buttons, input.keys, input.selectedClass};
}

Step fromReplay(const replay::SeatStep& step, std::uint32_t number) {
    Step out;
    out.step = number;
    out.elapsed = step.elapsed;
    out.ticks = step.ticks;
    out.computerSeats = step.computerSeats;
    out.seats.reserve(step.inputs.size());
    for (const replay::SeatInput& in : step.inputs)
        out.seats.push_back(fromReplay(in));
    return out;
}

std::vector<LobbyPlayer> playersOf(const replay::Replay& replay) {
    std::vector<LobbyPlayer> players;
    for (std::size_t i = 0; i < replay.seats.size(); ++i) {
        const replay::Seat& seat = replay.seats[i];
        players.push_back(
            {static_cast<std::uint8_t>(i), seat.name, seat.side == 1 ? Side::Axis : Side::Allied, true});
    }
    return players;
}

}  // namespace net
