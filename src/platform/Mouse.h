#pragma once
// Relative mouse, exclusive while the window has the focus.
#include <cstdint>
#include <memory>

namespace platform {

enum class MouseResult {
    Ok,
    InputLost,    // acquisition was lost and may be retried at once
    NotAcquired,  // cannot be acquired now (no focus); retry on a later frame
    Failed,
};

struct MouseState {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t wheel = 0;
    std::uint8_t buttons[8] = {};  // 0x80 while held
};

class Mouse {
  public:
    virtual ~Mouse() = default;
    virtual MouseResult acquire() = 0;
    virtual void unacquire() = 0;
    // Movement since the last successful read and the buttons now; fails while not acquired.
    virtual MouseResult readState(MouseState& state) = 0;
};

// Creates the mouse device for the program's window (the stand-in of the input runtime).
class MouseSystem {
  public:
    virtual ~MouseSystem() = default;
    virtual MouseResult createMouse(class Window& window, std::unique_ptr<Mouse>& out) = 0;
};

}  // namespace platform
