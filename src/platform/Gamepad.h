#pragma once
// Game controllers: the state of the one controller that steers, and its rumble. The real
// implementation keeps the first controller connected and takes the next one when it is
// unplugged; a program without controllers polls a pad that is never connected.
#include <array>
#include <cstdint>

namespace platform {

// Buttons and axes in the layout of a standard controller (face buttons named by position as on
// an Xbox pad: A bottom, B right, X left, Y top).
enum class PadButton : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
inline constexpr int kPadButtonCount = 15;

enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kPadAxisCount = 6;

// Decides which names the face buttons are shown with.
enum class PadFamily : std::uint8_t { Xbox, PlayStation, Nintendo };

struct PadState {
    bool connected = false;
    PadFamily family = PadFamily::Xbox;
    // Sticks -1..1 (x to the right, y downward); triggers 0..1.
    std::array<float, kPadAxisCount> axes{};
    std::array<bool, kPadButtonCount> buttons{};

    float axis(PadAxis a) const { return axes[static_cast<int>(a)]; }
    bool button(PadButton b) const { return buttons[static_cast<int>(b)]; }
};

class Gamepads {
  public:
    virtual ~Gamepads() = default;
    // The steering controller's state now; not connected when there is none.
    virtual PadState poll() = 0;
    // Shakes the steering controller at `strength` 0..1 for `milliseconds`, where it can.
    virtual void rumble(float strength, int milliseconds) = 0;
};

// No controller at all.
class NoGamepads : public Gamepads {
  public:
    PadState poll() override { return {}; }
    void rumble(float, int) override {}
};

}  // namespace platform
