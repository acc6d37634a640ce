#pragma once
// A controller whose state the test sets directly, and which remembers its rumbles.
#include <vector>

#include "platform/Gamepad.h"

namespace platform::testing {

class ScriptedGamepads : public Gamepads {
  public:
    PadState state;
    struct Rumble {
        float strength;
        int milliseconds;
    };
    std::vector<Rumble> rumbles;

    PadState poll() override { return state; }
    void rumble(float strength, int milliseconds) override { rumbles.push_back({strength, milliseconds}); }

    void press(PadButton b, bool down = true) { state.buttons[static_cast<int>(b)] = down; }
    void tilt(PadAxis a, float value) { state.axes[static_cast<int>(a)] = value; }
};

}  // namespace platform::testing
