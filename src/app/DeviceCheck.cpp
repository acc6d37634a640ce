/*
 * Runs first in each frame: with no device or a lost one the frame is skipped, and a device that
 * needs a reset is released, reset and reloaded before the frame goes on.
 */
#include "app/DeviceCheck.h"

namespace app {

bool checkDevice(render::GraphicsDevice& graphics, platform::Window& window, FrameTimer& timer,
                 const platform::Clock& clock, const std::function<void()>& release,
                 const std::function<bool()>& reload) {
    platform::DrawDevice* device = graphics.device();
    if (!device)
        return false;
    switch (device->state()) {
        case platform::DeviceState::Lost:
            return false;
        case platform::DeviceState::NeedsReset:
            release();
            device->reset(graphics.buildPresentParameters());
            if (!reload())
                window.requestQuit();
            // Without this, the next update would count the whole reset as game time.
            timer.lastTick = clock.ticks();
            break;
        case platform::DeviceState::Ok:
            break;
    }
    return true;
}

}  // namespace app
