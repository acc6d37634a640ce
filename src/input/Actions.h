#pragma once
// Turns the devices into actions through the bindings, once per frame, with the press edges;
// the aim mapping of a controller's stick; and the choice of the next menu item in a direction.
// None of it calls the platform: the devices' states are handed in.
#include <array>
#include <vector>

#include "input/Bindings.h"
#include "platform/Gamepad.h"
#include "platform/Keyboard.h"

namespace input {

// A stick counts as pushed in a direction, and a trigger as pulled, past this much.
inline constexpr float kPadPressThreshold = 0.5f;

// Whether a controller input is down. A left-stick direction also answers to the d-pad in that
// direction, so the one binding walks with either.
bool padInputDown(const PadInput& in, const platform::PadState& pad);

// Held and pressed (down now, up at the previous update) per action, from keys and the
// controller. Mouse buttons are left to the caller, which has the mouse's own press edges.
class ActionTracker {
  public:
    void update(const Controls& controls, const platform::Keyboard& keyboard, const platform::PadState& pad);
    bool held(Action a) const { return held_[static_cast<int>(a)]; }
    bool pressed(Action a) const { return held(a) && !previous_[static_cast<int>(a)]; }
    // Through the controller only: the last device that did something was a controller.
    bool padActive() const { return padActive_; }

  private:
    std::array<bool, kActionCount> held_{};
    std::array<bool, kActionCount> previous_{};
    bool padActive_ = false;
};

// Whether the action's mouse bindings are held / were pressed at this poll.
bool mouseHeld(const ActionBinding& b, bool leftButton, bool rightButton);
bool mouseClicked(const ActionBinding& b, bool leftClicked, bool rightClicked);

// The right stick moves the aim point at a speed that grows with the tilt past a dead zone
// (squared, so small tilts make fine corrections) and, held at full tilt, grows further for long
// shots across the screen.
struct AimTuning {
    float deadZone = 0.18f;   // radial: a stick at rest never drifts
    float fullTilt = 0.95f;   // from here on the stick counts as pushed all the way
    float maxSpeed = 11.0f;   // pixels per time unit at full tilt, before acceleration
    float boost = 2.2f;       // the speed at full tilt grows to maxSpeed × boost ...
    float boostTime = 30.0f;  // ... over this many time units held at full tilt
};

struct AimVelocity {
    float x = 0.0f;
    float y = 0.0f;
};

// Pixels per time unit for a stick at (x, y) (each -1..1) that has been at full tilt for
// `fullTiltTime` time units.
AimVelocity aimVelocity(float x, float y, float fullTiltTime, const AimTuning& tuning = {});

// Follows the time at full tilt and gives the cursor's movement for one frame.
class AimControl {
  public:
    AimVelocity move(float x, float y, float elapsed, const AimTuning& tuning = {});

  private:
    float fullTiltTime_ = 0.0f;
};

// A rectangle of a menu item in screen pixels.
struct ItemBox {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};
enum class Direction { Up, Down, Left, Right };

// The item to move to from `current` (an index into `items`, or -1 for none) in a direction:
// the nearest whose centre lies that way, counting sideways distance double. From none, the first
// item. -1 when there are no items; `current` when nothing lies that way.
int nextItem(const std::vector<ItemBox>& items, int current, Direction direction);

}  // namespace input
