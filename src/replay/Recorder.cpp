/*
 * Call begin, then frameStarts and frameEnds around each frame's battle part, then finish.
 * expected_ carries the generator state from the end of one frame to the start of the next, so any
 * difference found at a start is kept as a jump. Before begin, and after finish, every frame call
 * does nothing.
 */
#include "replay/Recorder.h"

namespace replay {

void Recorder::begin(Header header, Summary summary, const GeneratorState& afterStart) {
    replay_ = Replay{};
    replay_.header = std::move(header);
    replay_.summary = std::move(summary);
    expected_ = afterStart;
    nextCheckpoint_ = kCheckpointInterval;
    active_ = true;
    capped_ = false;
}

void Recorder::frameStarts(const FrameInput& input, const GeneratorState& now) {
    if (!active_ || capped_)
        return;
    if (replay_.frames.size() >= kMaxFrames) {
        capped_ = true;  // the record ends here; the battle goes on
        return;
    }
    const auto frame = static_cast<std::uint32_t>(replay_.frames.size());
    // The jump belongs to the frame about to be appended, so its index is the current frame count.
    if (now != expected_)
        replay_.jumps.push_back({frame, now});
    replay_.frames.push_back(input);
}

void Recorder::frameEnds(const GeneratorState& now, double battleTime,
                         const std::function<std::uint64_t()>& digest) {
    // A frame end that comes before any frame is recorded is ignored. Once capped, the summary's
    // battle time stays at the last recorded frame.
    if (!active_ || capped_ || replay_.frames.empty())
        return;
    expected_ = now;
    replay_.summary.battleTime = battleTime;
    if (battleTime >= nextCheckpoint_) {
        replay_.checkpoints.push_back(
            {static_cast<std::uint32_t>(replay_.frames.size() - 1), battleTime, digest()});
        // Moves past every interval already reached, so one frame gives at most one checkpoint.
        // Example: with the next checkpoint due at 250 and the time at 760, it becomes 1000.
        while (nextCheckpoint_ <= battleTime)
            nextCheckpoint_ += kCheckpointInterval;
    }
}

Replay Recorder::finish(Outcome outcome, int alliedLosses, int axisLosses) {
    active_ = false;
    replay_.summary.outcome = outcome;
    replay_.summary.alliedLosses = alliedLosses;
    replay_.summary.axisLosses = axisLosses;
    replay_.summary.frames = static_cast<std::uint32_t>(replay_.frames.size());
    return std::move(replay_);
}

}  // namespace replay
