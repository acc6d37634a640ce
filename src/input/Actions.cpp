/*
 * Each frame, ActionTracker::update reads every action's binding from the keyboard state and the
 * controller state, and keeps the previous frame's held flags so that pressed() can report edges.
 * padInputDown decides a single controller input, letting the d-pad stand in for the left stick.
 * aimVelocity turns a stick position into a speed, and AimControl supplies the time spent at full
 * tilt that drives the boost. nextItem scores the menu boxes by their centres to pick the
 * neighbour in a direction.
 */
#include "input/Actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace input {

namespace {

using platform::PadAxis;
using platform::PadButton;

// The d-pad direction that stands in for a left-stick direction, if any.
int dpadFor(const PadInput& in) {
    const bool plus = in.kind == PadInput::Kind::AxisPlus;
    if (in.code == static_cast<int>(PadAxis::LeftX))
        return static_cast<int>(plus ? PadButton::DpadRight : PadButton::DpadLeft);
    if (in.code == static_cast<int>(PadAxis::LeftY))
        return static_cast<int>(plus ? PadButton::DpadDown : PadButton::DpadUp);
    return -1;
}

}  // namespace

bool padInputDown(const PadInput& in, const platform::PadState& pad) {
    if (!pad.connected)
        return false;
    switch (in.kind) {
        case PadInput::Kind::None:
            return false;
        case PadInput::Kind::Button:
            // The code is range-checked before it indexes the buttons, so a corrupt binding reads
            // as up rather than out of bounds.
            return in.code >= 0 && in.code < platform::kPadButtonCount && pad.buttons[in.code];
        case PadInput::Kind::AxisPlus:
        case PadInput::Kind::AxisMinus: {
            if (in.code < 0 || in.code >= platform::kPadAxisCount)
                return false;
            const float v = pad.axes[in.code];
            const bool pushed =
                in.kind == PadInput::Kind::AxisPlus ? v > kPadPressThreshold : v < -kPadPressThreshold;
            const int dpad = dpadFor(in);
            return pushed || (dpad >= 0 && pad.buttons[dpad]);
        }
    }
    return false;
}

void ActionTracker::update(const Controls& controls, const platform::Keyboard& keyboard,
                           const platform::PadState& pad) {
    // The copy must come before held_ is overwritten; otherwise pressed() would compare the frame
    // with itself.
    previous_ = held_;
    bool keyUsed = false;
    bool padUsed = false;
    for (int i = 0; i < kActionCount; ++i) {
        const ActionBinding& b = controls.bindings[i];
        bool keys = false;
        // Only Key entries are read here, so mouse entries in the same binding are ignored.
        for (const DeviceInput& d : b.device) {
            if (d.kind == DeviceInput::Kind::Key && keyboard.isDown(d.code))
                keys = true;
        }
        const bool padDown = padInputDown(b.pad, pad);
        held_[i] = keys || padDown;
        keyUsed = keyUsed || keys;
        padUsed = padUsed || padDown;
    }
    // If any key is down this frame, the keyboard wins. If only the controller did something, the
    // controller wins. If nothing was down, the last device keeps the flag.
    if (padUsed && !keyUsed)
        padActive_ = true;
    else if (keyUsed)
        padActive_ = false;
}

bool mouseHeld(const ActionBinding& b, bool leftButton, bool rightButton) {
    for (const DeviceInput& d : b.device) {
        if (d.kind == DeviceInput::Kind::Mouse &&
            ((d.code == kMouseLeft && leftButton) || (d.code == kMouseRight && rightButton)))
            return true;
    }
    return false;
}

bool mouseClicked(const ActionBinding& b, bool leftClicked, bool rightClicked) {
    // The same matching serves both calls; the caller passes this poll's click edges instead of
    // the held states.
    return mouseHeld(b, leftClicked, rightClicked);
}

AimVelocity aimVelocity(float x, float y, float fullTiltTime, const AimTuning& t) {
    const float m = std::hypot(x, y);
    if (!(m > t.deadZone))  // also catches NaN
        return {};
    // Tilt past the dead zone, 0..1, so speed starts from nothing at its edge.
    const float tilt = std::min(1.0f, (m - t.deadZone) / (t.fullTilt - t.deadZone));
    // With the defaults, m = 0.565 gives tilt (0.565 - 0.18) / 0.77 = 0.5 and speed 11 × 0.25 =
    // 2.75.
    float speed = t.maxSpeed * tilt * tilt;
    if (tilt >= 1.0f && t.boostTime > 0.0f)
        speed *= 1.0f + (t.boost - 1.0f) * std::clamp(fullTiltTime / t.boostTime, 0.0f, 1.0f);
    // Dividing by m keeps the stick's direction while the magnitude becomes the shaped speed.
    return {x / m * speed, y / m * speed};
}

AimVelocity AimControl::move(float x, float y, float elapsed, const AimTuning& tuning) {
    // Any frame below full tilt resets the timer, so the boost builds again from nothing.
    if (std::hypot(x, y) >= tuning.fullTilt)
        fullTiltTime_ += elapsed;
    else
        fullTiltTime_ = 0.0f;
    const AimVelocity v = aimVelocity(x, y, fullTiltTime_, tuning);
    // Multiplying by the frame time turns the velocity into this frame's distance.
    return {v.x * elapsed, v.y * elapsed};
}

int nextItem(const std::vector<ItemBox>& items, int current, Direction direction) {
    if (items.empty())
        return -1;
    if (current < 0 || current >= static_cast<int>(items.size()))
        return 0;
    const ItemBox& from = items[current];
    const float fx = from.x + from.width / 2;
    const float fy = from.y + from.height / 2;
    int best = current;
    float bestScore = std::numeric_limits<float>::max();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (i == current)
            continue;
        const float dx = items[i].x + items[i].width / 2 - fx;
        const float dy = items[i].y + items[i].height / 2 - fy;
        float ahead = 0.0f;
        float aside = 0.0f;
        switch (direction) {
            case Direction::Up:
                ahead = -dy, aside = dx;
                break;
            case Direction::Down:
                ahead = dy, aside = dx;
                break;
            case Direction::Left:
                ahead = -dx, aside = dy;
                break;
            case Direction::Right:
                ahead = dx, aside = dy;
                break;
        }
        // Items level with the current one, or behind it, within half a pixel are skipped.
        if (ahead <= 0.5f)
            continue;
        // Sideways offset costs double. For example, 10 ahead and 3 aside scores 16, so an item 14
        // straight ahead (score 14) wins.
        const float score = ahead + 2.0f * std::fabs(aside);
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

}  // namespace input
