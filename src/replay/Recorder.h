#pragma once
// Builds the record of one battle as the game fights it: the header at the start, then each
// frame's input, the generator's jumps (draws made outside the battle between two frames) and a
// digest of the battle every few seconds of battle time.
#include <functional>

#include "replay/Stream.h"

namespace replay {

// Battle time between two digests: five seconds.
inline constexpr double kCheckpointInterval = 250.0;

class Recorder {
  public:
    // Starts a record. `afterStart` is the generator's state once the battle has started, which a
    // replay reaches by starting the battle from the header.
    void begin(Header header, Summary summary, const GeneratorState& afterStart);
    bool active() const { return active_; }

    // Before a frame's battle part, with the generator as it is now: a difference from where the
    // last frame left it is a draw made outside the battle, kept as a jump.
    void frameStarts(const FrameInput& input, const GeneratorState& now);
    // After the frame's battle part: the generator as the frame left it, the battle time so far,
    // and the digest, asked for only when a checkpoint is due.
    void frameEnds(const GeneratorState& now, double battleTime,
                   const std::function<std::uint64_t()>& digest);

    // Ends the record with the battle's outcome and losses; the record is handed over and the
    // recorder is idle again.
    Replay finish(Outcome outcome, int alliedLosses, int axisLosses);

    const Replay& current() const { return replay_; }
    // Until the first frame the header may still be completed (what the start of the program
    // sets up after the battle has started).
    Header& header() { return replay_.header; }

  private:
    Replay replay_;
    GeneratorState expected_{};
    double nextCheckpoint_ = kCheckpointInterval;
    bool active_ = false;
    bool capped_ = false;  // the longest record a file holds was reached
};

}  // namespace replay
