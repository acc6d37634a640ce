/*
 * Tests how readPlayerInput turns one update's keyboard and mouse state into a soldier's walk,
 * crouch, throw, fire, prone and aim requests. The fixture binds A, D, S and W to the army and
 * stands an Assault soldier at (100, -50). Each test changes the scripted keys or mouse and calls
 * read for one reading, then checks the requests that reading left.
 */
#include "battle/PlayerInput.h"

#include <gtest/gtest.h>

#include "battle/Angles.h"
#include "platform/testing/ScriptedInput.h"

namespace battle {
namespace {

struct PlayerFixture : ::testing::Test {
    Army army;
    Soldier soldier;
    platform::testing::ScriptedKeyboard keys;
    MouseButtons mouse;
    PlayerFixture() {
        army.keyLeft = 'A';
        army.keyRight = 'D';
        army.keyCrouch = 'S';
        army.keyProne = 'W';
        soldier.x = 100;
        soldier.y = -50;
        applyClass(soldier, Assault);
    }
    // One update's reading, with the requests cleared first as the battle update does.
    void read(float aimX = 300, float aimY = -64) {
        soldier.move = 0;
        // proneKeyHeld is not cleared here: it keeps the previous reading's key state, which
        // ProneTogglesOnThePressOnly depends on.
        soldier.wantCrouch = soldier.wantFire = soldier.wantThrow = soldier.wantProneToggle = false;
        readPlayerInput(army, soldier, aimX, aimY, mouse, keys);
    }
};

// Holding A then D gives +1, and releasing A keeps +1, so the result does not depend on which key
// was pressed first.
TEST_F(PlayerFixture, WalkKeysWithRightWinningWhenBothAreHeld) {
    read();
    EXPECT_EQ(soldier.move, 0);
    keys.press('A');
    read();
    EXPECT_EQ(soldier.move, -1);
    keys.press('D');
    read();
    EXPECT_EQ(soldier.move, 1);
    keys.release('A');
    read();
    EXPECT_EQ(soldier.move, 1);
}

TEST_F(PlayerFixture, CrouchWhileHeldThrowWhileRightButtonHeld) {
    keys.press('S');
    mouse.rightHeld = true;
    read();
    EXPECT_TRUE(soldier.wantCrouch);
    EXPECT_TRUE(soldier.wantThrow);
    keys.release('S');
    mouse.rightHeld = false;
    read();
    EXPECT_FALSE(soldier.wantCrouch);
    EXPECT_FALSE(soldier.wantThrow);
}

// A second press only counts after a reading has seen W released and cleared proneKeyHeld.
TEST_F(PlayerFixture, ProneTogglesOnThePressOnly) {
    keys.press('W');
    read();
    EXPECT_TRUE(soldier.wantProneToggle);
    EXPECT_TRUE(soldier.proneKeyHeld);
    read();  // still held: no repeat
    EXPECT_FALSE(soldier.wantProneToggle);
    keys.release('W');
    read();
    EXPECT_FALSE(soldier.wantProneToggle);
    EXPECT_FALSE(soldier.proneKeyHeld);
    keys.press('W');
    read();
    EXPECT_TRUE(soldier.wantProneToggle);
}

TEST_F(PlayerFixture, FireFollowsTheClass) {
    // Assault and Recon fire on the click, Support and Artillery while the button is held.
    struct Case {
        int cls;
        bool held, pressed, expected;
    } cases[] = {
        {Assault, true, true, true},    {Assault, true, false, false},    {Recon, true, true, true},
        {Recon, true, false, false},    {Support, true, false, true},     {Support, false, false, false},
        {Artillery, true, false, true}, {Artillery, false, false, false},
    };
    // The same soldier is reused, so applyClass and both mouse flags are set fresh for every case.
    for (const Case& c : cases) {
        applyClass(soldier, c.cls);
        mouse.leftHeld = c.held;
        mouse.leftPressed = c.pressed;
        read();
        EXPECT_EQ(soldier.wantFire, c.expected) << "class " << c.cls << " held " << c.held;
    }
}

// Worked numbers: the soldier stands at y -50. Standing, the aim origin is -64, 14 px up; walking,
// it is -70, 20 px up, so the cursor at -64 lies 6 px below it.
TEST_F(PlayerFixture, AimOriginRisesWhileWalking) {
    read(300, -64);
    EXPECT_FLOAT_EQ(soldier.aimAngle, angleBetween(100, -64, 300, -64));
    keys.press('D');
    read(300, -64);
    EXPECT_FLOAT_EQ(soldier.aimAngle, angleBetween(100, -70, 300, -64));
    EXPECT_GT(soldier.aimAngle, 300.0f);  // the cursor now lies a little below the eye
}

}  // namespace
}  // namespace battle
