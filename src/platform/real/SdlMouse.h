#pragma once
// The mouse in SDL's relative mode: exclusive (cursor hidden, motion unbounded) while the window
// has the focus, released when it loses it.
#include "platform/Mouse.h"

namespace platform {

class SdlWindow;

class SdlMouse : public Mouse {
  public:
    explicit SdlMouse(SdlWindow& window) : window_(window) {}
    ~SdlMouse() override;
    SdlMouse(const SdlMouse&) = delete;
    SdlMouse& operator=(const SdlMouse&) = delete;

    // NotAcquired while the window has no focus, so a caller retrying on InputLost stops.
    MouseResult acquire() override;
    void unacquire() override;
    // InputLost while not acquired, and at the first read after the focus went away.
    MouseResult readState(MouseState& state) override;

    bool acquired() const { return acquired_; }

  private:
    SdlWindow& window_;
    bool acquired_ = false;
};

class SdlMouseSystem : public MouseSystem {
  public:
    // Failed unless `window` is an SdlWindow.
    MouseResult createMouse(Window& window, std::unique_ptr<Mouse>& out) override;
};

}  // namespace platform
