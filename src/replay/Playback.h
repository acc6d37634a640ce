#pragma once
// Plays a record back frame by frame (a network battle's: step by step) and checks the battle
// against its digests.
#include <functional>
#include <optional>
#include <string>

#include "replay/Stream.h"

namespace replay {

class Playback {
  public:
    explicit Playback(Replay replay) : replay_(std::move(replay)) {}

    const Replay& replay() const { return replay_; }
    std::uint32_t frame() const { return frame_; }
    // Frames, or a network battle's steps.
    std::size_t length() const { return replay_.network() ? replay_.steps.size() : replay_.frames.size(); }
    bool finished() const { return frame_ >= length(); }
    // The time units of frame (or step) `index`, whether or not the battle advanced in it.
    float elapsedAt(std::size_t index) const {
        return replay_.network() ? replay_.steps[index].elapsed : replay_.frames[index].elapsed;
    }
    // Battle time reached so far, in time units.
    double battleTime() const { return battleTime_; }

    // The next frame's input, and the generator state to take before its battle part (set
    // when the record has a jump there). Not to be called once finished.
    const FrameInput& nextFrame(std::optional<GeneratorState>& jump);
    // The same for a network battle's replay: the next step.
    const SeatStep& nextStep(std::optional<GeneratorState>& jump);
    // After that frame's battle part: checks the digest when the record has one for this frame.
    // False on a mismatch, with the message in `error` ("... at 1:23").
    bool frameEnds(const std::function<std::uint64_t()>& digest, std::string& error);

    // Back to the first frame.
    void rewind();

  private:
    void takeJump(std::optional<GeneratorState>& jump);
    Replay replay_;
    std::uint32_t frame_ = 0;
    std::size_t jump_ = 0;
    std::size_t checkpoint_ = 0;
    double battleTime_ = 0.0;
};

// Battle time as a player reads it: "1:23" (minutes and seconds), "1:02:03" past an hour.
std::string clockText(double timeUnits);

}  // namespace replay
