#pragma once
// Measures the real time between frames in time units. The value is neither clamped nor
// smoothed: a frame after a long stall advances the game by the whole stall.
#include <cstdint>

#include "platform/Clock.h"

namespace app {

class FrameTimer {
  public:
    // Remembers the clock and takes its current tick as the last tick.
    void start(float msPerUnitValue, const platform::Clock& clock);
    // elapsed = ticks since the last update / msPerUnit; does nothing before start().
    void update();

    float msPerUnit = 20.0f;
    std::uint32_t lastTick = 0;
    float elapsed = 0.0f;

  private:
    const platform::Clock* clock_ = nullptr;
};

}  // namespace app
