#include "app/FrameTimer.h"

namespace app {

void FrameTimer::start(float msPerUnitValue, const platform::Clock& clock) {
    msPerUnit = msPerUnitValue;
    clock_ = &clock;
    lastTick = clock.ticks();
}

void FrameTimer::update() {
    if (!clock_)
        return;
    const std::uint32_t now = clock_->ticks();
    // Unsigned subtraction stays exact across the wrap of the 32-bit tick counter.
    const std::uint32_t difference = now - lastTick;
    elapsed = static_cast<float>(difference) / msPerUnit;
    lastTick = now;
}

}  // namespace app
