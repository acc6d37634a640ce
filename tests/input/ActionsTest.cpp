/*
 * Tests how controller and keyboard input become game actions. aimVelocity turns a stick reading
 * and its time at full tilt into an aim speed. AimControl keeps that full-tilt time itself from
 * one move call to the next. ActionTracker merges keys and a pad state into held actions and
 * one-frame presses. nextItem picks the menu item to move to in a direction.
 */
#include "input/Actions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/ScriptedInput.h"

using input::Action;
using platform::PadAxis;
using platform::PadButton;

namespace {

TEST(AimMapping, DeadZoneCurveAccelerationAndLimits) {
    const input::AimTuning t;  // dead zone 0.18, full tilt 0.95, 11 px per time unit, ×2.2 over 30
    struct Case {
        float x, y, fullTiltTime;
        float speed;  // expected length of the velocity
        const char* why;
    };
    // Where 0.5 tilt falls between the dead zone's edge and full tilt: 0.32 / 0.77 ≈ 0.416.
    // Squared and scaled, that is 11 × 0.173 ≈ 1.90.
    const float half = (0.5f - 0.18f) / (0.95f - 0.18f);
    // By these cases the factor grows from 1 with no time at full tilt to 2.2 after 30, so 15
    // gives 1.6. Tilt 0.96 already counts as full because it is past 0.95.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, "at rest"},
        {0.17f, 0.0f, 100.0f, 0.0f, "inside the dead zone nothing moves, however long"},
        {0.12f, 0.12f, 0.0f, 0.0f, "the dead zone is round: 0.17 diagonally is inside"},
        {0.18f, 0.0f, 0.0f, 0.0f, "its edge is still inside"},
        {0.5f, 0.0f, 0.0f, 11.0f * half * half, "half tilt: squared, for fine corrections"},
        {0.0f, -0.5f, 50.0f, 11.0f * half * half, "time held only counts at full tilt"},
        {1.0f, 0.0f, 0.0f, 11.0f, "full tilt, just pushed"},
        {0.96f, 0.0f, 15.0f, 11.0f * 1.6f, "half-way through the acceleration"},
        {0.0f, 1.0f, 30.0f, 11.0f * 2.2f, "fully accelerated"},
        {1.0f, 1.0f, 1000.0f, 11.0f * 2.2f, "never faster than the limit, diagonals included"},
        {NAN, 0.0f, 0.0f, 0.0f, "a broken reading moves nothing"},
    };
    for (const Case& c : cases) {
        const input::AimVelocity v = input::aimVelocity(c.x, c.y, c.fullTiltTime, t);
        // Only the speed is compared here, so each case fixes the length of the velocity and not
        // its parts.
        EXPECT_NEAR(std::hypot(v.x, v.y), c.speed, 1e-4f) << c.why;
        if (c.speed > 0.0f) {  // along the stick
            // A zero cross product means the velocity is parallel to the stick. The dot product
            // below then rules out the opposite direction.
            EXPECT_NEAR(v.x * c.y, v.y * c.x, 1e-4f) << c.why;
            EXPECT_GE(v.x * c.x + v.y * c.y, 0.0f) << c.why;
        }
    }
}

TEST(AimMapping, HoldingFullTiltAcceleratesAndLettingGoStartsAgain) {
    input::AimControl aim;
    const float first = aim.move(1.0f, 0.0f, 1.0f).x;
    for (int i = 0; i < 40; ++i)
        aim.move(1.0f, 0.0f, 1.0f);
    const float later = aim.move(1.0f, 0.0f, 1.0f).x;
    EXPECT_GT(later, first * 2.0f);
    // With the same held time, twice the time step gives twice the movement, so move returns a
    // distance for the step and not a rate.
    EXPECT_NEAR(aim.move(1.0f, 0.0f, 2.0f).x, 2.0f * later, 1e-4f);  // per time unit
    // A zero reading resets the held full-tilt time, so the next push starts again at the
    // unaccelerated speed.
    aim.move(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(aim.move(1.0f, 0.0f, 1.0f).x, first, 1e-3f);
}

TEST(ActionTracker, KeysAndControllerGiveHeldAndOnePressPerPush) {
    const input::Controls controls = input::defaultControls({'A', 'D', 'S', 'W'});
    platform::testing::ScriptedKeyboard keys;
    platform::PadState pad;
    pad.connected = true;
    input::ActionTracker t;

    keys.press('A');
    // pressed is true only on the first update that sees the input held; the second update at 551
    // keeps held but drops pressed.
    t.update(controls, keys, pad);
    EXPECT_TRUE(t.held(Action::WalkLeft));
    EXPECT_TRUE(t.pressed(Action::WalkLeft));
    EXPECT_FALSE(t.padActive());
    t.update(controls, keys, pad);
    EXPECT_TRUE(t.held(Action::WalkLeft));
    EXPECT_FALSE(t.pressed(Action::WalkLeft));
    keys.releaseAll();

    // The left stick and the d-pad both walk; the stick only past half-way.
    pad.axes[int(PadAxis::LeftX)] = -0.4f;
    // Tilt -0.4 is short of half-way, so the stick does not walk; -0.6 at 560 does. Using the
    // stick also makes padActive true.
    t.update(controls, keys, pad);
    EXPECT_FALSE(t.held(Action::WalkLeft));
    pad.axes[int(PadAxis::LeftX)] = -0.6f;
    t.update(controls, keys, pad);
    EXPECT_TRUE(t.held(Action::WalkLeft));
    EXPECT_TRUE(t.padActive());
    pad.axes[int(PadAxis::LeftX)] = 0.0f;
    pad.buttons[int(PadButton::DpadUp)] = true;
    // The d-pad up button is bound to both Prone and MenuUp, so one update reports both as
    // pressed.
    t.update(controls, keys, pad);
    EXPECT_FALSE(t.held(Action::WalkLeft));
    EXPECT_TRUE(t.pressed(Action::Prone));
    EXPECT_TRUE(t.pressed(Action::MenuUp));
    pad.buttons[int(PadButton::DpadUp)] = false;

    // The right trigger fires; a controller that went away holds nothing.
    pad.axes[int(PadAxis::RightTrigger)] = 0.9f;
    t.update(controls, keys, pad);
    EXPECT_TRUE(t.pressed(Action::Fire));
    pad.connected = false;
    // Disconnecting clears what the pad held, even with the trigger still at 0.9 in the state.
    t.update(controls, keys, pad);
    EXPECT_FALSE(t.held(Action::Fire));

    // Mouse bindings are read with the mouse's own edges.
    EXPECT_TRUE(input::mouseHeld(controls[Action::Fire], true, false));
    EXPECT_FALSE(input::mouseHeld(controls[Action::Fire], false, true));
    EXPECT_TRUE(input::mouseClicked(controls[Action::Throw], false, true));
}

TEST(MenuNavigation, MovesToTheNearestItemThatWay) {
    // The skirmish panel's buttons: a column on the left, Start at the bottom right.
    const std::vector<input::ItemBox> items = {
        {10, 20, 130, 15},    // 0 Battlefield
        {10, 40, 130, 15},    // 1 Team
        {10, 80, 130, 15},    // 2 Weather
        {10, 60, 130, 15},    // 3 Difficulty
        {160, 100, 130, 15},  // 4 Start
        {10, 100, 130, 15},   // 5 Back
    };
    using input::Direction;
    struct Case {
        int from;
        Direction d;
        int to;
    };
    // From -1, meaning no item, Down picks the first item. At an edge with nothing that way, the
    // index stays the same (0 Up, 5 Down). Team Right reaches Start although Start sits lower.
    const Case cases[] = {
        {-1, Direction::Down, 0}, {0, Direction::Down, 1},  {1, Direction::Down, 3},  {3, Direction::Down, 2},
        {2, Direction::Down, 5},  {5, Direction::Right, 4}, {4, Direction::Left, 5},  {4, Direction::Up, 2},
        {0, Direction::Up, 0},    {5, Direction::Down, 5},  {1, Direction::Right, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input::nextItem(items, c.from, c.d), c.to) << c.from << " " << int(c.d);
    // With no items, the result is -1.
    EXPECT_EQ(input::nextItem({}, -1, Direction::Down), -1);
}

}  // namespace
