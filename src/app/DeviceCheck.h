#pragma once
// What a program's frame does with its drawing device before anything else. The game and the
// editor hold different images, so each hands in how to release and reload its own.
#include <functional>

#include "app/FrameTimer.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "render/GraphicsDevice.h"

namespace app {

// False when the frame must be skipped: there is no device, or it is lost (then nothing runs,
// not even the clock). A device that needs a reset has its images released, is reset and gets
// them back through `reload`, which asks the window to quit when it fails; either way the time
// spent without a device is not played. True when the frame may go on.
bool checkDevice(render::GraphicsDevice& graphics, platform::Window& window, FrameTimer& timer,
                 const platform::Clock& clock, const std::function<void()>& release,
                 const std::function<bool()>& reload);

}  // namespace app
