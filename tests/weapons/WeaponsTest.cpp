/*
 * Tests the battle weapon code: launching bullets and bombs, rifle spread, heat and sound, the
 * postures that allow a shot, mortar setup, charge and release, held throws, and artillery-zone
 * shells. Many tests seed std::rand, draw the numbers the code under test will draw, and then
 * reseed with the same value, so the expected spread, jitter, sound variant or offset is known
 * before the call. Shots go through either update with the fixture's input and player, or directly
 * through fireRifle, useWeapons and releaseMortar. Bullets, bombs, smoke and played sounds are
 * then read back from the armies, effects and log.
 */
#include "battle/Weapons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Field.h"
#include "battle/ArtilleryZones.h"

namespace battle {
namespace {

using testing::Field;

// Gtest builds a new fixture for each test, so state does not carry from one test to the next;
// loops over cases inside a test clear the lists they reuse by hand.
struct WeaponsFixture : Field, ::testing::Test {};

// Headings are in degrees and positive ones turn toward +y: for -60 at speed 20, vx = 20·cos(-60°)
// = 10 and vy = 20·sin(-60°) = -17.3205. Bullets and bombs both start half a velocity step past
// the launch point, while the bullet's previous position stays on the launch point.
TEST(Launch, VelocityFollowsTheClockwiseHeadingAndStartsHalfAStepAhead) {
    struct Case {
        float heading, speed, vx, vy;
    };
    const Case cases[] = {
        {0, 10, 10, 0}, {90, 10, 0, 10}, {-90, 12, 0, -12}, {180, 15, -15, 0}, {-60, 20, 10, -17.3205f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Army army;
        Bullet& b = army.fireBullet(100, -50, c.heading, nullptr, c.speed, false);
        EXPECT_NEAR(b.vx, c.vx, 1e-3f);
        EXPECT_NEAR(b.vy, c.vy, 1e-3f);
        EXPECT_NEAR(b.x, 100 + c.vx / 2, 1e-3f);
        EXPECT_NEAR(b.y, -50 + c.vy / 2, 1e-3f);
        EXPECT_EQ(b.previousX, 100.0f);
        EXPECT_EQ(b.previousY, -50.0f);
        EXPECT_EQ(b.heading, c.heading);
        Bomb& m = army.throwBomb(100, -50, 2.9f, Shell, c.heading, c.speed);
        EXPECT_NEAR(m.x, 100 + c.vx / 2, 1e-3f);
        EXPECT_NEAR(m.y, -50 + c.vy / 2, 1e-3f);
        // A bounce count of 2.9 is stored as 2, cut toward zero rather than rounded.
        EXPECT_EQ(m.bounces, 2);  // truncated
    }
}

// Each case pairs class, movement and posture with the divisor that narrows the spread, the bullet
// speed and the launch offset. A standing Assault soldier launches 14 above the feet at y -100
// when still and 20 above when moving. A moving Recon soldier divides by 14 instead of 15.
TEST_F(WeaponsFixture, RifleShotSpreadsAroundTheAimFromThePostureLaunchPoint) {
    struct Case {
        int cls;
        int move;
        bool prone;
        float divisor, speed;
        float dx, dy;  // launch point from the feet (prone: from the muzzle)
    };
    const Case cases[] = {
        {Assault, 0, false, 10, 10, 0, -14}, {Assault, 1, false, 10, 10, 0, -20},
        {Recon, 0, true, 15, 15, 0, 0},      {Recon, -1, false, 14, 15, 0, -20},
        {Support, 0, false, 9, 10, 0, -14},  {Support, 0, true, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        // Packs class, movement and posture into one number, so a traced failure names its case.
        SCOPED_TRACE(c.cls * 10 + c.move + (c.prone ? 100 : 0));
        allied.bullets.clear();
        out.log->plays.clear();
        Soldier& s = grounded(allied, 500, c.cls);
        s.aimAngle = 30;
        s.move = c.move;
        s.prone = c.prone;
        s.proneMuzzleX = 510;
        s.proneMuzzleY = -103;
        // Draws spread, jitter and sound variant in the order fireRifle draws them, then reseeds
        // with 7 so the shot repeats them. For a still Assault soldier, a spread of -60 gives a
        // heading of -30 - 60/10 = -36.
        std::srand(7);
        int spread = std::rand() % 120 - 60;
        int jitter = std::rand() % 130 - 65;
        int variant = std::rand() % 3;
        std::srand(7);
        fireRifle(allied, s);

        ASSERT_EQ(allied.bullets.size(), 1u);
        const Bullet& b = allied.bullets.back();
        EXPECT_FLOAT_EQ(b.heading, -30.0f + static_cast<float>(spread) / c.divisor);
        float lx = c.prone ? 510 : 500 + c.dx;
        float ly = c.prone ? -103 : -100 + c.dy;
        EXPECT_EQ(b.previousX, lx);
        EXPECT_EQ(b.previousY, ly);
        EXPECT_NEAR(std::hypot(b.vx, b.vy), c.speed, 1e-4f);
        EXPECT_EQ(b.recon, c.cls == Recon);
        EXPECT_EQ(b.shooter, &s);
        EXPECT_EQ(s.muzzleFlash, 1.0f);
        EXPECT_EQ(s.fireCooldown, s.fireInterval);
        // The second draw becomes the aim jitter, in the range -65..64.
        EXPECT_EQ(s.aimJitter, jitter);
        ASSERT_EQ(out.log->plays.size(), 1u);
        // Sound names are indexed by class, so Assault, Recon and Support must be 0, 1 and 2.
        const char* names[] = {"assaultrifle", "reconrifle", "supportrifle"};
        EXPECT_EQ(out.log->plays[0].sound,
                  "sfx/" + std::string(names[c.cls]) + std::to_string(variant) + ".wav");
        // The sound's z carries the soldier's world y at the feet, not the launch height.
        EXPECT_EQ(out.log->plays[0].position.x, 500.0f);
        EXPECT_EQ(out.log->plays[0].position.z, -100.0f);
    }
}

// rand() % 120 - 60 covers -60..59, so over 3000 shots the extreme deviations reach exactly -60
// and 59 over the divisor; for Support that is -6.667 and 6.556.
TEST_F(WeaponsFixture, SpreadStaysWithinSixtyStepsOverTheDivisor) {
    struct Case {
        int cls;
        bool prone;
        float divisor;
    };
    for (Case c : {Case{Assault, false, 10}, Case{Recon, false, 14}, Case{Support, false, 9},
                   Case{Assault, true, 11}}) {
        SCOPED_TRACE(c.cls);
        Soldier& s = grounded(allied, 500, c.cls);
        s.aimAngle = 200;
        s.prone = c.prone;
        std::srand(3);
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 3000; ++i) {
            // Cleared before every shot so heat never blocks the next call.
            s.overheated = false;
            fireRifle(allied, s);
            // The heading is -aimAngle plus the deviation, so adding 200 back leaves only the
            // deviation.
            float deviation = allied.bullets.back().heading + 200.0f;
            low = std::min(low, deviation);
            high = std::max(high, deviation);
        }
        EXPECT_NEAR(low, -60.0f / c.divisor, 1e-4f);
        EXPECT_NEAR(high, 59.0f / c.divisor, 1e-4f);
    }
}

// The button is held on every frame and the aim is to the right; a shot is any frame that adds a
// bullet.
TEST_F(WeaponsFixture, RifleHeatBlocksAtItsShotAndCoolsWhileReady) {
    struct Case {
        int cls;
        int blockingShot;  // 0: never overheats
    };
    for (Case c : {Case{Assault, 6}, Case{Support, 8}, Case{Recon, 0}}) {
        SCOPED_TRACE(c.cls);
        allied.soldiers.clear();
        allied.bullets.clear();
        Soldier& s = grounded(allied, 500, c.cls);
        player = &s;
        input.mouse = {true, true, false};  // clicking every frame, held too
        input.aimX = 900;
        input.aimY = -114;
        std::vector<int> shotFrames;
        int blockedAt = 0;
        for (int frame = 0; frame < 400; ++frame) {
            std::size_t before = allied.bullets.size();
            update(allied);
            if (allied.bullets.size() > before) {
                shotFrames.push_back(frame);
                // Records the 1-based number of the first shot after which the soldier is
                // overheated; 0 means this never happened.
                if (s.overheated && blockedAt == 0)
                    blockedAt = static_cast<int>(shotFrames.size());
            }
        }
        EXPECT_EQ(blockedAt, c.blockingShot);
        ASSERT_GE(shotFrames.size(), 8u);
        // Recon never builds heat and fires every 30 frames.
        if (c.blockingShot == 0) {
            EXPECT_EQ(s.heat, 0.0f);
            EXPECT_EQ(shotFrames[1] - shotFrames[0], 30);
            continue;
        }
        // Full rate up to the blocking shot, then the cooldown and the cooling of the heat
        // above 1 (1.1 for Assault, 1.095 for Support) before the next shot.
        int interval = static_cast<int>(s.fireInterval);
        for (int i = 1; i < c.blockingShot; ++i)
            EXPECT_EQ(shotFrames[i] - shotFrames[i - 1], interval);
        // The gap after the blocking shot holds the fire interval plus the cooling time; for
        // Assault the gap is 74 or 75 frames.
        int wait = shotFrames[c.blockingShot] - shotFrames[c.blockingShot - 1];
        EXPECT_GE(wait, interval + 54);
        EXPECT_LE(wait, interval + 74);
        if (c.cls == Assault) {
            EXPECT_GE(wait, 74);
            EXPECT_LE(wait, 75);
        }
    }
}

// A crouch value of 11 and a prone transition at 40 of 90 both stop the shot even though firing is
// wanted. Only lying fully flat lets it through.
TEST_F(WeaponsFixture, NoShotWhileCrouchingOrBetweenPostures) {
    Soldier& s = grounded(allied, 500, Assault);
    s.aimAngle = 0;
    s.wantFire = true;
    s.crouch = 11;
    useWeapons(allied, s, 1, effects);
    s.crouch = 0;
    s.proneAngle = 90;
    s.proneProgress = 40;
    useWeapons(allied, s, 1, effects);
    EXPECT_TRUE(allied.bullets.empty());
    s.proneProgress = 90;  // lying flat
    useWeapons(allied, s, 1, effects);
    EXPECT_EQ(allied.bullets.size(), 1u);
}

// Charge grows by 3 per update up to 360. Release speed is the power over 10, but at least 10. So
// 1 and 20 frames (power 3 and 60) both throw at 10, 50 frames (150) throw at 15, and 200 frames
// (capped at 360) throw at 36.
TEST_F(WeaponsFixture, MortarChargesOnceSetUpAndThrowsAtLeastAtSpeedTen) {
    struct Case {
        int chargeFrames;
        float speed;
    };
    for (Case c : {Case{1, 10}, Case{20, 10}, Case{50, 15}, Case{200, 36}}) {
        SCOPED_TRACE(c.chargeFrames);
        allied.soldiers.clear();
        allied.bombs.clear();
        out.log->plays.clear();
        Soldier& s = grounded(allied, 500, Artillery);
        player = &s;
        input.aimX = 900;
        input.aimY = -300;
        input.mouse = {true, false, false};
        for (int i = 0; i < 29; ++i)
            update(allied);  // setting up: 4 per time unit; the next update completes it
        // 29 updates at 4 each give 116, one update short of complete, so charging has not
        // started.
        EXPECT_EQ(s.mortarSetup, 116.0f);
        EXPECT_EQ(s.mortarPower, 0.0f);
        for (int i = 0; i < c.chargeFrames; ++i)
            update(allied);
        EXPECT_EQ(s.mortarPower, std::min(3.0f * static_cast<float>(c.chargeFrames), 360.0f));
        EXPECT_TRUE(allied.bombs.empty());
        int misses = s.missCount;
        // Letting go of the button releases the shell on the next update.
        input.mouse = {};
        update(allied);

        ASSERT_EQ(allied.bombs.size(), 1u);
        const Bomb& shell = allied.bombs.back();
        EXPECT_EQ(shell.kind, Shell);
        EXPECT_EQ(shell.bounces, 0);
        EXPECT_NEAR(std::hypot(shell.vx, shell.vy), c.speed, 1e-3f);
        // Release drops the setup back to 80 and counts one more miss.
        EXPECT_EQ(s.mortarSetup, 80.0f);
        EXPECT_EQ(s.mortarPower, 0.0f);
        EXPECT_EQ(s.missCount, misses + 1);
        ASSERT_EQ(played().size(), 1u);
        EXPECT_EQ(played()[0], "sfx/mortarlaunch.wav");
    }
}

// With power 200 the shell speed is 20, so at 60 degrees vx is ±10 and vy is -17.3205. The side is
// +1 for aims below 90 or above 270, and -1 from 90 through 270 inclusive.
TEST_F(WeaponsFixture, ShellLeavesAtSixtyDegreesOnTheAimSide) {
    struct Case {
        float aim;
        int side;
    };
    const Case cases[] = {{0, 1}, {89.9f, 1}, {90, -1}, {180, -1}, {270, -1}, {270.1f, 1}, {359, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        allied.bombs.clear();
        Soldier& s = grounded(allied, 500, Artillery);
        s.aimAngle = c.aim;
        s.mortarPower = 200;
        effects.clearSmoke();
        std::srand(5);
        for (int i = 0; i < 15; ++i)
            std::rand();  // the muzzle smoke draws first
        // 50 - rand() % 100 spans -49..50.
        int offset = 50 - std::rand() % 100;
        std::srand(5);
        releaseMortar(allied, s, effects);
        ASSERT_EQ(allied.bombs.size(), 1u);
        const Bomb& b = allied.bombs.back();
        EXPECT_NEAR(b.vx, 10.0f * static_cast<float>(c.side), 1e-3f);
        EXPECT_NEAR(b.vy, -17.3205f, 1e-3f);
        EXPECT_EQ(b.previousX, 500.0f + 7.0f * static_cast<float>(c.side));
        EXPECT_EQ(b.previousY, -106.0f);
        EXPECT_EQ(s.mortarAimOffset, static_cast<float>(offset));
        // Five puffs start at the launch x, two units above the launch point, and grow from 0.4 to
        // 1.0.
        ASSERT_EQ(effects.smoke().size(), 5u);
        for (const SmokePuff& p : effects.smoke()) {
            EXPECT_EQ(p.x, b.previousX);
            EXPECT_EQ(p.y, -108.0f);
        }
        EXPECT_EQ(effects.smoke().front().size, 0.4f);
        EXPECT_EQ(effects.smoke().back().size, 1.0f);
    }
}

// Assault throws a grenade, Recon a smoke grenade and Support a barrage marker; Artillery has
// nothing to throw. The throw leaves at speed 12 with 3 bounces, uses up one grenade and sets
// throwCharge to -10.
TEST_F(WeaponsFixture, HeldThrowLaunchesTheClassThrowableAfterTenTimeUnits) {
    struct Case {
        int cls;
        int kind;  // -1: nothing to throw
    };
    for (Case c : {Case{Assault, Grenade}, Case{Recon, SmokeGrenade}, Case{Support, BarrageMarker},
                   Case{Artillery, -1}}) {
        SCOPED_TRACE(c.cls);
        allied.soldiers.clear();
        allied.bombs.clear();
        Soldier& s = grounded(allied, 500, c.cls);
        player = &s;
        input.mouse = {false, false, true};
        input.aimX = 900;
        input.aimY = -114;  // level with the launch point: heading about 0
        int grenades = s.grenades;
        int frames = 0;
        // Stops at the first bomb, or after 40 updates when the class has nothing to throw.
        while (allied.bombs.empty() && frames < 40) {
            update(allied);
            ++frames;
        }
        if (c.kind < 0) {
            EXPECT_TRUE(allied.bombs.empty());
            EXPECT_EQ(s.throwCharge, 0.0f);
            continue;
        }
        ASSERT_EQ(allied.bombs.size(), 1u);
        EXPECT_GE(frames, 10);
        EXPECT_LE(frames, 11);
        const Bomb& b = allied.bombs.back();
        EXPECT_EQ(b.kind, c.kind);
        EXPECT_EQ(b.bounces, 3);
        EXPECT_NEAR(b.vx, 12.0f, 1e-3f);
        EXPECT_NEAR(b.vy, 0.0f, 0.05f);
        EXPECT_EQ(b.previousY, -114.0f);
        EXPECT_EQ(s.grenades, grenades - 1);
        EXPECT_EQ(s.throwCharge, -10.0f);
    }
}

// A zone whose timer is at 1 fires on an update of step 1 and puts the shell into the army passed
// in, here allied and not axis. The shell starts at y -970, 850 above the zone, and falls straight
// down. Its x is 800 + rand() % 400, from 200 left of the zone to 199 right of it.
TEST_F(WeaponsFixture, ArtilleryZoneShellsFallIntoTheGivenArmysBombs) {
    world::ArtilleryZone* zone = map.addZone(1000, -120);
    zone->strikeTimer = 1;
    std::srand(9);
    int dx = std::rand() % 400;
    std::srand(9);
    updateArtilleryZones(map.firstZone(), 1, allied);
    ASSERT_EQ(allied.bombs.size(), 1u);
    EXPECT_TRUE(axis.bombs.empty());
    const Bomb& b = allied.bombs.back();
    EXPECT_EQ(b.kind, Shell);
    EXPECT_EQ(b.x, 800.0f + static_cast<float>(dx));
    EXPECT_EQ(b.y, -970.0f);
    EXPECT_NEAR(b.vx, 0.0f, 1e-6f);
}

}  // namespace
}  // namespace battle
