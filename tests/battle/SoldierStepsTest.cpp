#include "battle/SoldierSteps.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/Angles.h"
#include "battle/Army.h"

namespace battle {
namespace {

Soldier standing(int cls = Assault) {
    Soldier s;
    applyClass(s, cls);
    s.x = 200;
    s.y = -100;
    s.health = 3;
    s.walkFrame = 8;
    return s;
}

TEST(LayDown, FlatGroundFacingRightAndLeft) {
    Soldier s = standing();
    s.aimAngle = 10;
    layDownOnGround(s, -100, -100);
    EXPECT_NEAR(s.slopeAngle, 0.0454f, 0.001f);
    EXPECT_EQ(s.proneSide, 1);
    EXPECT_EQ(s.proneAngle, 90.0f);
    EXPECT_EQ(s.proneAngleScale, 1.0f);
    EXPECT_NEAR(s.proneHeadX, 213.0f, 0.01f);
    EXPECT_NEAR(s.proneHeadY, -104.0f, 0.01f);
    EXPECT_NEAR(s.proneMuzzleX, 210.0f, 0.01f);
    EXPECT_NEAR(s.proneMuzzleY, -102.0f, 0.01f);
    EXPECT_NEAR(s.proneBodyX[0], 191.0f, 0.01f);
    EXPECT_EQ(s.proneBodyX[1], 200.0f);
    EXPECT_NEAR(s.proneBodyX[2], 209.0f, 0.01f);
    EXPECT_NEAR(s.proneBodyY[0], -100.0f, 0.01f);
    EXPECT_NEAR(s.proneBodyY[2], -100.0f, 0.01f);
    EXPECT_EQ(s.proneProgress, 0.0f);

    Soldier l = standing();
    l.aimAngle = 180;
    layDownOnGround(l, -100, -100);
    EXPECT_EQ(l.proneSide, -1);
    EXPECT_EQ(l.proneAngle, 91.0f);  // 180 - 0.05 truncates one degree short of 90 away
    EXPECT_NEAR(l.proneHeadX, 187.0f, 0.01f);
    EXPECT_NEAR(l.proneBodyX[2], 191.0f, 0.01f);

    // Exactly 90 counts as facing right for lying down.
    Soldier up = standing();
    up.aimAngle = 90;
    layDownOnGround(up, -100, -100);
    EXPECT_EQ(up.proneSide, 1);
}

TEST(LayDown, SlopeTiltsTheBodyAndTheLyingAngle) {
    // Ground rising 6 px to the right over 6 px: about 45 degrees.
    Soldier s = standing();
    s.aimAngle = 0;
    layDownOnGround(s, -97, -103);
    EXPECT_NEAR(s.slopeAngle, 45.02f, 0.05f);
    EXPECT_EQ(s.proneAngle, static_cast<float>(angleCloseness(90, -s.slopeAngle)));
    EXPECT_EQ(s.proneAngle, 45.0f);
    // Head up the slope: to the right and higher.
    EXPECT_NEAR(s.proneHeadX, 200 + 13 * 0.7071f, 0.05f);
    EXPECT_NEAR(s.proneHeadY, -104 - 8 * 0.7071f, 0.05f);
    EXPECT_NEAR(s.proneBodyY[2], -100 - 9 * 0.7071f, 0.05f);

    // Facing left on the same slope he lies down the slope and turns farther.
    Soldier l = standing();
    l.aimAngle = 200;
    layDownOnGround(l, -97, -103);
    EXPECT_EQ(l.proneAngle, 136.0f);  // -44.98 truncates to -44
    EXPECT_NEAR(l.proneHeadX, 200 - 13 * 0.7071f, 0.05f);
    EXPECT_NEAR(l.proneHeadY, -104 + 8 * 0.7071f, 0.05f);
}

TEST(TurnBody, GoesDownOvershootsOnceThenHolds) {
    Soldier s = standing();
    s.aimAngle = 0;
    layDownOnGround(s, -100, -100);
    s.prone = true;
    float seen[8];
    for (float& v : seen) {
        turnBody(s, 1.0f);
        v = s.proneProgress;
    }
    EXPECT_EQ(seen[0], 13.0f);
    EXPECT_EQ(seen[6], 91.0f);  // one step past 90
    EXPECT_EQ(seen[7], 90.0f);  // then held
    // Getting up runs at 8 per time unit and may end below 0.
    s.prone = false;
    for (int i = 0; i < 12; ++i)
        turnBody(s, 1.0f);
    EXPECT_EQ(s.proneProgress, -6.0f);
}

TEST(TurnBody, HoldsWalkingAndAimWhileRotated) {
    struct Case {
        int side;
        float aim, expected;
    } cases[] = {
        {1, 45, 45},      {1, 89, 89},    {1, 89.5f, 89}, {1, 179, 89},   {1, 180, 271},
        {1, 270.5f, 271}, {1, 271, 271},  {1, 300, 300},  {-1, 45, 90},   {-1, 90, 90},
        {-1, 180, 180},   {-1, 270, 270}, {-1, 271, 270}, {-1, 359, 270},
    };
    for (const Case& c : cases) {
        Soldier s = standing();
        s.prone = true;
        s.proneAngle = 90;
        s.proneProgress = 30;
        s.proneSide = c.side;
        s.aimAngle = c.aim;
        s.move = 1;
        turnBody(s, 1.0f);
        EXPECT_EQ(s.aimAngle, c.expected) << "side " << c.side << " aim " << c.aim;
        EXPECT_EQ(s.move, 0);
    }
    // Standing fully up again frees both.
    Soldier s = standing();
    s.proneSide = 1;
    s.aimAngle = 180;
    s.move = -1;
    turnBody(s, 1.0f);
    EXPECT_EQ(s.aimAngle, 180.0f);
    EXPECT_EQ(s.move, -1);
}

TEST(Crouch, BuildsWhileStillAndStandsUpBeforeWalking) {
    Soldier s = standing();
    s.wantCrouch = true;
    for (int i = 0; i < 7; ++i)
        stepCrouch(s, 1.0f);
    EXPECT_EQ(s.crouch, 60.0f);
    // Told to walk: he first stands up, without moving, for up to 60 / 11 time units.
    s.wantCrouch = false;
    int held = 0;
    for (int i = 0; i < 10; ++i) {
        s.move = 1;
        stepCrouch(s, 1.0f);
        if (s.move == 0)
            ++held;
    }
    EXPECT_EQ(held, 5);
    EXPECT_EQ(s.crouch, 0.0f);
    // Walking and crouching at once: the walk wins and the crouch does not build.
    s.move = -1;
    s.wantCrouch = true;
    stepCrouch(s, 1.0f);
    EXPECT_EQ(s.crouch, 0.0f);
    EXPECT_EQ(s.move, -1);
    // Artillery never crouches.
    Soldier a = standing(Artillery);
    a.wantCrouch = true;
    stepCrouch(a, 1.0f);
    EXPECT_EQ(a.crouch, 0.0f);
}

TEST(MortarSetup, ArtilleryBuildsStandingAndPacksBeforeWalking) {
    Soldier a = standing(Artillery);
    for (int i = 0; i < 31; ++i)
        stepMortarSetup(a, 1.0f);
    EXPECT_EQ(a.mortarSetup, 120.0f);
    int held = 0;
    for (int i = 0; i < 25; ++i) {
        a.move = 1;
        stepMortarSetup(a, 1.0f);
        if (a.move == 0)
            ++held;
    }
    EXPECT_EQ(held, 19);  // 120 / 6 = 20 steps, the last one reaching 0 lets him go
    EXPECT_EQ(a.mortarSetup, 0.0f);
    Soldier r = standing(Recon);
    stepMortarSetup(r, 1.0f);
    EXPECT_EQ(r.mortarSetup, 0.0f);
}

TEST(Walk, MovesBySpeedAndStopsAtBothBorders) {
    Soldier s = standing(Recon);
    s.move = 1;
    walk(s, 2.0f, 1000.0f);
    EXPECT_FLOAT_EQ(s.x, 205.6f);
    EXPECT_EQ(s.walkPhase, 2.0f);
    s.x = 967;
    walk(s, 1.0f, 1000.0f);
    EXPECT_EQ(s.x, 968.0f);  // width - 32
    s.move = -1;
    s.x = 2;
    walk(s, 1.0f, 1000.0f);
    EXPECT_EQ(s.x, 1.0f);
    s.move = 0;
    s.x = 0.5f;  // even standing he is held inside
    walk(s, 1.0f, 1000.0f);
    EXPECT_EQ(s.x, 1.0f);
}

// Frames shown over a run of updates with a fixed walk request, from a standstill.
std::vector<int> framesWhileWalking(int move, int updates, float dt = 1.0f) {
    Soldier s = standing();
    s.walkFrame = 8;
    int previous = 0;
    std::vector<int> frames;
    for (int i = 0; i < updates; ++i) {
        s.move = move;
        walk(s, dt, 100000.0f);
        animateWalk(s, previous, dt);
        previous = s.move;
        frames.push_back(s.walkFrame);
    }
    return frames;
}

TEST(WalkAnimation, RightWalkerCyclesUpward) {
    std::vector<int> expected = {7, 7, 8, 8, 8, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 0};
    EXPECT_EQ(framesWhileWalking(1, 20), expected);
    // A long frame steps several images at once and wraps at each step.
    std::vector<int> fast = {7, 8, 1, 3, 6, 1};
    EXPECT_EQ(framesWhileWalking(1, 6, 5.0f), fast);
}

TEST(WalkAnimation, LeftWalkerLeavesTheStoppingImageToo) {
    std::vector<int> expected = {7, 7, 8, 8, 8, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 6};
    EXPECT_EQ(framesWhileWalking(-1, 20), expected);
}

TEST(WalkAnimation, StoppingShowsSevenForTwoUnitsThenStands) {
    Soldier s = standing();
    s.walkFrame = 3;
    s.walkPhase = 1.5f;
    s.move = 0;
    animateWalk(s, 1, 1.0f);
    EXPECT_EQ(s.walkFrame, 7);
    EXPECT_EQ(s.walkPhase, 0.0f);
    animateWalk(s, 0, 1.0f);
    animateWalk(s, 0, 1.0f);
    EXPECT_EQ(s.walkFrame, 7);
    animateWalk(s, 0, 1.0f);
    EXPECT_EQ(s.walkFrame, 8);
    animateWalk(s, 0, 1.0f);
    EXPECT_EQ(s.walkFrame, 8);
}

TEST(CountDown, TimersThrowChargeMoodAndCooling) {
    Soldier s = standing(Assault);
    s.muzzleFlash = 1;
    s.fireCooldown = 0.5f;
    s.underFire = 75;
    s.proneCooldown = 0;  // not running: stays
    s.advanceTimer = -3;  // not running: stays
    s.wantThrow = true;
    s.heat = 0.5f;
    s.moodTimer = 15;
    countDown(s, 1.0f);
    EXPECT_EQ(s.muzzleFlash, 0.0f);
    EXPECT_EQ(s.fireCooldown, -0.5f);
    EXPECT_EQ(s.underFire, 74.0f);
    EXPECT_EQ(s.proneCooldown, 0.0f);
    EXPECT_EQ(s.advanceTimer, -3.0f);
    EXPECT_FLOAT_EQ(s.throwCharge, 0.2f);
    EXPECT_FLOAT_EQ(s.heat, 0.48f);  // cooled in the update where the cooldown ran out
    EXPECT_EQ(s.moodTimer, 14.0f);

    s.wantThrow = false;
    s.heat = 0.01f;
    s.overheated = true;
    countDown(s, 1.0f);
    EXPECT_EQ(s.throwCharge, 0.0f);
    EXPECT_EQ(s.heat, 0.0f);
    EXPECT_FALSE(s.overheated);

    // No throwables: no build-up.
    s.grenades = 0;
    s.wantThrow = true;
    countDown(s, 1.0f);
    EXPECT_EQ(s.throwCharge, 0.0f);

    // The mood is drawn again once its timer runs out.
    std::srand(99);
    int expectedMood = std::rand() % 6;
    std::srand(99);
    s.moodTimer = 0.5f;
    countDown(s, 1.0f);
    EXPECT_EQ(s.moodTimer, 15.0f);
    EXPECT_EQ(s.mood, expectedMood);
}

TEST(CountDown, CoolingOnlyForHeatingRiflesAndNotDuringTheCooldown) {
    struct Case {
        int cls;
        float cooldown, expectedHeat;
    } cases[] = {
        {Assault, 0, 0.98f}, {Support, 0, 0.985f}, {Recon, 0, 1.0f}, {Artillery, 0, 1.0f}, {Assault, 5, 1.0f},
    };
    for (const Case& c : cases) {
        Soldier s = standing(c.cls);
        s.heat = 1.0f;
        s.fireCooldown = c.cooldown;
        countDown(s, 1.0f);
        EXPECT_FLOAT_EQ(s.heat, c.expectedHeat) << "class " << c.cls;
    }
    // The mortar charge is lost when the mortar is not fully set up.
    Soldier a = standing(Artillery);
    a.mortarPower = 50;
    a.mortarSetup = 119;
    countDown(a, 1.0f);
    EXPECT_EQ(a.mortarPower, 0.0f);
    a.mortarPower = 50;
    a.mortarSetup = 120;
    countDown(a, 1.0f);
    EXPECT_EQ(a.mortarPower, 50.0f);
}

}  // namespace
}  // namespace battle
