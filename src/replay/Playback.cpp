/*
 * Steps a loaded replay forward one record at a time. It hands the caller each record's input and
 * any generator state to restore, and checks the battle's digest at the recorded checkpoints.
 * Calls go in order: nextFrame or nextStep, the battle part, then frameEnds. The jump and
 * checkpoint cursors only move forward, so going back needs rewind.
 */
#include "replay/Playback.h"

#include <cstdio>

namespace replay {

// Jumps recorded for frames already passed are skipped, never applied late.
void Playback::takeJump(std::optional<GeneratorState>& jump) {
    jump.reset();
    while (jump_ < replay_.jumps.size() && replay_.jumps[jump_].frame < frame_)
        ++jump_;
    // Several draws before one frame leave the generator at the last.
    while (jump_ < replay_.jumps.size() && replay_.jumps[jump_].frame == frame_)
        jump = replay_.jumps[jump_++].state;
}

const SeatStep& Playback::nextStep(std::optional<GeneratorState>& jump) {
    takeJump(jump);
    // A step's length always adds to battle time, whereas a frame's length counts only with
    // kAdvances.
    const SeatStep& step = replay_.steps[frame_++];
    battleTime_ += static_cast<double>(step.elapsed);
    return step;
}

const FrameInput& Playback::nextFrame(std::optional<GeneratorState>& jump) {
    takeJump(jump);
    const FrameInput& input = replay_.frames[frame_++];
    if (input.flags & kAdvances)
        battleTime_ += static_cast<double>(input.elapsed);
    return input;
}

bool Playback::frameEnds(const std::function<std::uint64_t()>& digest, std::string& error) {
    // nextFrame or nextStep has already advanced frame_, so the frame just played is one less.
    const std::uint32_t played = frame_ - 1;
    while (checkpoint_ < replay_.checkpoints.size() && replay_.checkpoints[checkpoint_].frame < played)
        ++checkpoint_;
    // Most frames have no checkpoint; the digest is computed only when one matches this frame
    // exactly.
    if (checkpoint_ >= replay_.checkpoints.size() || replay_.checkpoints[checkpoint_].frame != played)
        return true;
    const Checkpoint& c = replay_.checkpoints[checkpoint_++];
    if (digest() == c.digest)
        return true;
    error = "This replay does not match this version of the game at " + clockText(c.battleTime);
    return false;
}

void Playback::rewind() {
    frame_ = 0;
    jump_ = 0;
    checkpoint_ = 0;
    battleTime_ = 0.0;
}

std::string clockText(double timeUnits) {
    // Each time unit is 0.02 seconds, truncated. Example: 4150 units are 83 seconds, "1:23";
    // 186150 units are 3723 seconds, "1:02:03".
    const auto seconds = static_cast<long long>(timeUnits * 0.02);
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace replay
