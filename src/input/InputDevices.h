#pragma once
// The mouse, read once per frame: a software cursor, the last movement, the buttons and their
// press edges. The callers read (and the editor sometimes writes) the public fields directly.
#include <cstdint>
#include <memory>

#include "platform/Mouse.h"
#include "platform/Window.h"

namespace input {

// Results of init() other than 1: the negated platform result of the step that failed.
constexpr int kInitOk = 1;
constexpr int kInitInputLost = -static_cast<int>(platform::MouseResult::InputLost);
constexpr int kInitNotAcquired = -static_cast<int>(platform::MouseResult::NotAcquired);
constexpr int kInitFailed = -static_cast<int>(platform::MouseResult::Failed);

class InputDevices {
  public:
    explicit InputDevices(platform::MouseSystem& system) : system_(system) {}
    ~InputDevices() { release(); }
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Creates and acquires the mouse for the window, dropping any mouse held before, and puts
    // the cursor at (500, 500). 1 on success, else a negative code (kInit*).
    int init(platform::Window& window);
    // Samples the mouse once. Always 0.
    int poll();
    // Unacquires and drops the mouse; harmless when none is held.
    void release();
    void setSensitivity(float factor) { sensitivity = factor; }

    bool hasMouse() const { return mouse_ != nullptr; }

    float cursorX = 0.0f;
    float cursorY = 0.0f;
    float moveX = 0.0f;
    float moveY = 0.0f;
    std::int32_t leftButton = 0;  // state byte of button 0: 0 released, 0x80 held
    std::int32_t rightButton = 0;
    std::int32_t leftClicked = 0;  // 1 when button 0 went down at the last successful poll
    std::int32_t rightClicked = 0;
    float sensitivity = 1.0f;

  private:
    platform::MouseSystem& system_;
    std::unique_ptr<platform::Mouse> mouse_;
};

}  // namespace input
