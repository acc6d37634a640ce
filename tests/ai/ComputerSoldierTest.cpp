/*
 * Tests steerComputerSoldier and its helpers findIdleComrade, bulletsNear and crouchGivesCover on
 * a flat test battlefield. Most tests build a fresh Front, place an allied soldier and usually an
 * axis enemy, fill in the army bookkeeping by hand, and run one or more steering steps. They then
 * check the requested actions, the aim angle and the timers. Randomness is removed by zeroing the
 * soldier's jitter fields. Where steering draws from rand(), a test seeds srand, draws the
 * expected values itself, then reseeds the same value so steering sees the same draws.
 */
#include "battle/ComputerSoldier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "battle/Angles.h"
#include "battle/BattleUpdate.h"
#include "support/BattleField.h"
#include "world/MapObjects.h"
#include "world/Terrain.h"

namespace battle {
namespace {

// Flat ground 100 px deep from x = 0 to 3000; soldiers stand at y = -100. Walls are added per
// test. The Allied army is the one steered, the Axis army holds the enemy.
struct Front : testing::BattleField {
    Front() {
        block(0, -100, 3000, 0);
        // maxX is refreshed once the ground exists, so the terrain's extent covers the whole 3000
        // pixels.
        terrain.updateMaxX();
    }
    // Grounded with the randomness of his aim and mood taken out.
    Soldier& grounded(Army& army, float x, int cls = Assault, float y = -100.0f) {
        Soldier& s = BattleField::grounded(army, x, cls, y);
        s.missCount = 0;
        s.mood = 0;
        s.aimJitter = 0;
        s.mortarAimOffset = 0;
        return s;
    }
    // The allied soldier and his enemy, with the bookkeeping the update would have done.
    Soldier& duel(float x, float enemyX, int cls = Assault) {
        Soldier& s = grounded(allied, x, cls);
        Soldier& e = grounded(axis, enemyX);
        allied.nearestEnemy = &e;
        // With the soldier as lead, the throw rules for a leader apply; tests that need no throw
        // clear this.
        allied.leadSoldier = &s;
        allied.frontStrength = 3;  // even: nobody presses on, nobody is outnumbered
        allied.enemyFrontStrength = 3;
        return s;
    }
    // The default dt of 0.85 is the step every test uses unless it passes its own.
    void steer(Soldier& s, float dt = 0.85f) { steerComputerSoldier(allied, s, dt, terrain, axis); }
};

// With no enemy and no flag he stands still and keeps his aim. Once a flag is set, he walks toward
// it and aims at it from his eye, 14 pixels above his feet.
TEST(ComputerSoldier, WithoutEnemyWalksToTheObjectiveOrWaits) {
    Front f;
    Soldier& s = f.grounded(f.allied, 500);
    s.aimAngle = 33.0f;
    f.steer(s);
    EXPECT_EQ(s.move, 0);
    EXPECT_FALSE(s.wantFire || s.wantThrow || s.wantCrouch || s.wantProneToggle);
    EXPECT_FLOAT_EQ(s.aimAngle, 33.0f);

    world::Flag* flag = f.map.addFlag(200, -100);
    f.allied.objectiveFlag = flag;
    s.prone = true;
    f.steer(s);
    EXPECT_EQ(s.move, -1);
    EXPECT_TRUE(s.wantProneToggle);  // he gets up to walk
    EXPECT_FALSE(s.wantFire);
    EXPECT_FLOAT_EQ(s.aimAngle, angleBetween(500, -114, 200, -100));

    // A flag at exactly his x counts as lying in the +x direction.
    flag->x = 500;  // a flag at his own x lies ahead
    s.prone = false;
    s.move = 0;
    s.wantProneToggle = false;
    f.steer(s);
    EXPECT_EQ(s.move, 1);
    EXPECT_FALSE(s.wantProneToggle);
}

TEST(ComputerSoldier, FightsBelow600PixelsAndMarchesFromThereOn) {
    struct Case {
        float gap;
        bool fights;
    };
    // The boundary case: a 599-pixel gap still fights, while 600 walks on toward the flag at x =
    // 2000.
    for (Case c : {Case{599.0f, true}, Case{600.0f, false}}) {
        Front f;
        Soldier& s = f.duel(100, 100 + c.gap);
        f.allied.objectiveFlag = f.map.addFlag(2000, -100);
        f.steer(s);
        EXPECT_EQ(s.wantFire, c.fights) << c.gap;
        EXPECT_EQ(s.move, c.fights ? 0 : 1) << c.gap;
    }
}

TEST(ComputerSoldier, AimsAboveTheEnemyByTheDropAndPutsHimBack) {
    struct Case {
        int cls;
        float k;
    };
    // Drop example: from (100, -100) to (500, -130), d² is 160900. Assault and Support aim 80.45
    // pixels above the enemy, Recon 48.27. The enemy's y must come back unchanged, so the lift is
    // only temporary.
    for (Case c : {Case{Assault, 0.0005f}, Case{Recon, 0.0003f}, Case{Support, 0.0005f}}) {
        Front f;
        Soldier& s = f.duel(100, 500, c.cls);
        Soldier& e = *f.allied.nearestEnemy;
        e.y = -130.0f;
        const float d = distance(100, -100, 500, -130);
        f.steer(s);
        EXPECT_FLOAT_EQ(s.aimAngle, angleBetween(100, -114, 500, -130 - d * d * c.k)) << c.cls;
        EXPECT_FLOAT_EQ(e.y, -130.0f) << c.cls;
    }
    // Also on the way to the objective.
    Front f;
    // The gap of 800 is past the fighting range, so he marches, and the enemy's y must still be
    // left as it was.
    Soldier& s = f.duel(100, 900);
    f.allied.objectiveFlag = f.map.addFlag(2000, -100);
    f.steer(s);
    EXPECT_FLOAT_EQ(f.allied.nearestEnemy->y, -100.0f);
}

TEST(ComputerSoldier, NeverWalksIntoTheEnemy) {
    struct Case {
        float gap;
        int move;
    };
    // Below 26 pixels in either direction he stops even with an advance timer running. At 26 he
    // steps toward the enemy, whose side sets the sign.
    for (Case c : {Case{25.9f, 0}, Case{-25.9f, 0}, Case{26.0f, 1}, Case{-26.0f, -1}}) {
        Front f;
        Soldier& s = f.duel(1000, 1000 + c.gap);
        s.advanceTimer = 20.0f;
        f.steer(s);
        EXPECT_EQ(s.move, c.move) << c.gap;
    }
}

TEST(ComputerSoldier, StrongerSidePressesOnAndRetreatOverridesAdvance) {
    Front f;
    Soldier& s = f.duel(100, 400);
    // Eight against four is the stronger side, so steering sets a 10-unit advance.
    f.allied.frontStrength = 8;
    f.allied.enemyFrontStrength = 4;
    f.steer(s);
    EXPECT_FLOAT_EQ(s.advanceTimer, 10.0f);
    EXPECT_EQ(s.move, 1);

    // A running retreat timer reverses the move even while the advance timer is still set.
    s.retreatTimer = 5.0f;
    f.steer(s);
    EXPECT_EQ(s.move, -1);
}

TEST(ComputerSoldier, TimersHoldWhileAnIdleComradeStandsClose) {
    Front f;
    Soldier& s = f.duel(100, 400);
    // The comrade stands 10 pixels away and is not moving, so the timer gains back this step's dt.
    Soldier& mate = f.grounded(f.allied, 110);
    s.advanceTimer = 5.0f;
    f.steer(s, 0.5f);
    EXPECT_FLOAT_EQ(s.advanceTimer, 5.5f);  // the update's countdown takes the 0.5 back
    mate.move = 1;
    s.advanceTimer = 5.0f;
    f.steer(s, 0.5f);
    // Once the comrade walks, the timer is left alone.
    EXPECT_FLOAT_EQ(s.advanceTimer, 5.0f);
}

// The walking soldier at 101 is skipped and the one at exactly 15 is excluded. The one at 86 (14
// away) wins over the one at 105 only because he comes first in the list, even though 105 is
// nearer.
TEST(ComputerSoldier, FindIdleComradeTakesTheFirstStandingSoldierStrictlyWithin15) {
    Front f;
    Soldier& s = f.grounded(f.allied, 100);
    Soldier& walking = f.grounded(f.allied, 101);
    walking.move = -1;
    f.grounded(f.allied, 115);  // exactly 15 away
    EXPECT_EQ(findIdleComrade(f.allied, s), nullptr);
    Soldier& near = f.grounded(f.allied, 86);
    f.grounded(f.allied, 105);  // also close, but later in the list
    EXPECT_EQ(findIdleComrade(f.allied, s), &near);
}

TEST(ComputerSoldier, BulletsNearUseTheTruncatedBoxStrictly) {
    struct Point {
        float x, y;
    };
    Soldier s;
    s.x = 100.7f;
    // Truncation makes the box centre 100, -100: 30 pixels to each side, 50 above and 10 below,
    // with all bounds strict.
    s.y = -100.3f;  // box 70 < x < 130, -150 < y < -90
    struct Case {
        Point p;
        bool near;
    };
    for (Case c : {Case{{70.5f, -120}, true}, Case{{70.0f, -120}, false}, Case{{129.9f, -120}, true},
                   Case{{130.0f, -120}, false}, Case{{100, -149.9f}, true}, Case{{100, -150}, false},
                   Case{{100, -90.1f}, true}, Case{{100, -90}, false}}) {
        // The far bullet comes first in the list, so the check must look past it.
        std::vector<Point> bullets{{5000, 5000}, c.p};
        EXPECT_EQ(bulletsNear(s, bullets), c.near) << c.p.x << "," << c.p.y;
    }
    EXPECT_FALSE(bulletsNear(s, std::vector<Point>{}));
}

TEST(ComputerSoldier, CrouchGivesCoverOnlyBehindAWallBetweenHipAndEye) {
    struct Case {
        float wallTop;
        bool cover;
    };
    // Feet at -100: the low point is at -111, the high one at -115.
    for (Case c : {Case{-113.0f, true}, Case{-105.0f, false}, Case{-120.0f, false}}) {
        Front f;
        f.block(200, c.wallTop, 210, -100);
        Soldier& s = f.grounded(f.allied, 100);
        EXPECT_EQ(crouchGivesCover(s, f.terrain, 400, -114), c.cover) << c.wallTop;
    }
}

TEST(ComputerSoldier, ThreatenedCrouchesBehindCoverButNotAtCloseRange) {
    // A low wall just in front of him: it hides his hip from the (lifted) enemy but not his eye.
    struct Case {
        const char* name;
        float enemyX;
        bool underFire;
        float bulletX;  // an enemy bullet at (bulletX, -120); 0 for none
        bool crouches;
    };
    const std::vector<Case> cases = {
        {"hit recently", 400, true, 0, true},
        {"bullet passing", 400, false, 120, true},
        {"bullet out of reach", 400, false, 130.5f, false},
        {"no threat", 400, false, 0, false},
        {"close range", 240, true, 0, false},
    };
    for (const Case& c : cases) {
        Front f;
        // The low wall spans x 105 to 110 with its top at -113.5, right in front of him.
        f.block(105, -113.5f, 110, -100);
        Soldier& s = f.duel(100, c.enemyX);
        if (c.underFire)
            s.underFire = 30.0f;
        if (c.bulletX > 0) {
            Bullet& b = f.axis.bullets.emplace_back();
            b.x = c.bulletX;
            b.y = -120.0f;
        }
        // Reseeding makes r the same draw steering makes: a threat sets crouchTimer to 25 + r and
        // crouchCooldown to 40 + r.
        std::srand(7);
        const int r = std::rand() % 15;
        std::srand(7);
        f.steer(s);
        // A bullet at x = 120 lies inside his bullet box (70 < x < 130); one at 130.5 does not. At
        // close range the timers are set but he still does not crouch.
        const bool threatened = c.underFire || c.bulletX == 120;
        EXPECT_FLOAT_EQ(s.crouchTimer, threatened ? static_cast<float>(25 + r) : 0.0f) << c.name;
        EXPECT_FLOAT_EQ(s.crouchCooldown, threatened ? static_cast<float>(40 + r) : 0.0f) << c.name;
        EXPECT_EQ(s.wantCrouch, c.crouches) << c.name;
        if (threatened) {
            EXPECT_EQ(s.move, 0) << c.name;
        }
    }
}

// In mood 1, a threat sets a 100-unit prone timer and cooldown and asks to lie down. Once he is
// prone he asks nothing more until the timer runs out with no fire, and then he asks to get up.
TEST(ComputerSoldier, ThreatenedInMoodOneLiesDownAndGetsUpWhenTheTimerEnds) {
    Front f;
    Soldier& s = f.duel(100, 400);
    s.underFire = 10.0f;
    s.mood = 1;
    f.steer(s);
    EXPECT_FLOAT_EQ(s.proneTimer, 100.0f);
    EXPECT_FLOAT_EQ(s.proneCooldown, 100.0f);
    EXPECT_TRUE(s.wantProneToggle);

    s.prone = true;
    s.wantProneToggle = false;
    f.steer(s);
    EXPECT_FALSE(s.wantProneToggle);  // already down
    s.proneTimer = 0.0f;
    s.underFire = 0.0f;
    f.steer(s);
    EXPECT_TRUE(s.wantProneToggle);
}

TEST(ComputerSoldier, ChangesPositionAfterEnoughMisses) {
    // Not under fire: always forward, for the class's base time plus up to 9.
    struct Case {
        int cls, misses, base;
    };
    // Each pair gives the class and its miss threshold. One miss short does nothing; at the
    // threshold the count resets and an advance of base + rand() % 10 starts.
    for (Case c : {Case{Assault, 4, 35}, Case{Recon, 4, 25}, Case{Support, 12, 45}, Case{Artillery, 6, 45}}) {
        Front f;
        Soldier& s = f.duel(100, 400, c.cls);
        s.missCount = c.misses - 1;
        f.steer(s);
        EXPECT_FLOAT_EQ(s.advanceTimer, 0.0f) << c.cls;
        s.missCount = c.misses;
        std::srand(11);
        const int extra = std::rand() % 10;
        std::srand(11);
        f.steer(s);
        EXPECT_EQ(s.missCount, 0) << c.cls;
        EXPECT_FLOAT_EQ(s.advanceTimer, static_cast<float>(c.base + extra)) << c.cls;
    }
    // Under fire: forward only when rand() % 3 is 2, otherwise back for 20.
    for (unsigned seed = 1; seed < 6; ++seed) {
        Front f;
        Soldier& s = f.duel(100, 400);
        s.missCount = 4;
        s.underFire = 50.0f;
        std::srand(seed);
        // Steering draws rand() % 3 first and then rand() % 10, so the test draws them in the same
        // order.
        const int roll = std::rand() % 3;
        const int extra = std::rand() % 10;
        std::srand(seed);
        f.steer(s);
        if (roll == 2) {
            EXPECT_FLOAT_EQ(s.advanceTimer, static_cast<float>(35 + extra));
        } else {
            EXPECT_FLOAT_EQ(s.retreatTimer, 20.0f);
            EXPECT_FLOAT_EQ(s.advanceTimer, 0.0f);
        }
    }
}

TEST(ComputerSoldier, LobsAtTheGroundInFrontOfAHiddenEnemy) {
    const float k = 0.0005f;
    // The aim at the first lob point, 75 px in front of an enemy 400 px away (lifted by 80): the
    // point searched from 14 px above his lifted feet is in the air, so it ends 50 px lower.
    const float d75 = distance(100, -114, 425, -144);
    const float d150 = distance(100, -114, 350, -144);
    struct Wall {
        float x0, x1, top;
    };
    struct Case {
        const char* name;
        std::vector<Wall> walls;
        float x, enemyX;
        bool fires;
        float aimX, aimY;  // expected aim point from the eye
    };
    const std::vector<Case> cases = {
        {"first point", {{440, 450, -200}}, 100, 500, true, 425, -144 - d75 * d75 * k},
        {"second point", {{380, 390, -200}}, 100, 500, true, 350, -144 - d150 * d150 * k},
        // Within 200 px the aim stays on the enemy (lifted by 11.25).
        {"close", {{200, 210, -200}}, 100, 250, true, 250, -111.25f},
        // The second point lies behind him: back to the enemy (lifted by 5).
        {"behind", {{410, 415, -200}}, 400, 500, true, 500, -105},
        // Nothing to lob at and not outnumbered: he walks up instead of firing.
        {"blocked", {{150, 160, -160}}, 100, 500, false, 0, 0},
    };
    for (const Case& c : cases) {
        Front f;
        for (const Wall& w : c.walls)
            f.block(w.x0, w.top, w.x1, -100);
        Soldier& s = f.duel(c.x, c.enemyX);
        f.allied.leadSoldier = nullptr;  // no hand grenade in between
        f.steer(s);
        EXPECT_EQ(s.wantFire, c.fires) << c.name;
        if (c.fires) {
            EXPECT_NEAR(s.aimAngle, angleBetween(c.x, -114, c.aimX, c.aimY), 1e-3f) << c.name;
        } else {
            EXPECT_FLOAT_EQ(s.advanceTimer, 10.0f) << c.name;
            EXPECT_EQ(s.move, 1) << c.name;
        }
    }
}

TEST(ComputerSoldier, OutnumberedWithoutAShotFiresAnywayAndMayLieDown) {
    // Four enemies against three, with the wall hiding the enemy: he fires anyway and, in mood 1,
    // starts the prone timer.
    Front f;
    f.block(150, -160, 160, -100);
    Soldier& s = f.duel(100, 500);
    s.mood = 1;
    f.allied.enemyFrontStrength = 4;
    f.steer(s);
    EXPECT_TRUE(s.wantFire);
    EXPECT_FLOAT_EQ(s.proneTimer, 100.0f);
    EXPECT_FLOAT_EQ(s.advanceTimer, 0.0f);

    // Midway between postures (a proneProgress of 20 at an angle of 90) he holds his fire.
    s.proneProgress = 20.0f;  // between postures: no shot
    s.proneAngle = 90.0f;
    f.steer(s);
    EXPECT_FALSE(s.wantFire);
}

TEST(ComputerSoldier, ArtilleryChargesUntilThePowerCoversTheDistance) {
    struct Case {
        const char* name;
        float enemyX;
        float mateX;  // another allied soldier who may lead; 0 for none
        bool smoke;
        float need;
    };
    // Lifts are distance² × 0.0005: 80 at 400 pixels and 20 at 200 pixels.
    const float lift400 = 80.0f;
    const float lift200 = 20.0f;
    const std::vector<Case> cases = {
        {"far", 500, 0, false, distance(100, -100, 500 + 30, -100 - lift400)},
        // Short distances are doubled.
        {"near", 300, 0, false, 2 * distance(100, -100, 300 + 30, -100 - lift200)},
        // A comrade within 200 px of the target adds 50 before the doubling.
        {"comrade close", 300, 250, false, 2 * (distance(100, -100, 300 + 30, -100 - lift200) + 50)},
        // In smoke the aiming error doubles.
        {"smoke", 500, 0, true, distance(100, -100, 500 + 60, -100 - lift400)},
    };
    for (const Case& c : cases) {
        for (float margin : {-0.1f, 0.1f}) {
            Front f;
            Soldier& s = f.duel(100, c.enemyX, Artillery);
            s.mortarSetup = 120.0f;
            s.mortarAimOffset = 30.0f;
            if (c.mateX > 0)
                f.allied.leadSoldier = &f.grounded(f.allied, c.mateX);
            f.allied.nearestEnemyInSmoke = c.smoke;
            // Power sits 0.1 below or above need / 2.5. He keeps firing (charging) only while the
            // power is short. Far case: the distance to (530, -180) is about 437.4, so the
            // threshold is about 175.
            s.mortarPower = c.need / 2.5f + margin;
            f.steer(s);
            EXPECT_EQ(s.wantFire, margin < 0) << c.name << " " << margin;
            EXPECT_LT(s.aimAngle, 90.0f) << c.name;
        }
    }
    // Not set up yet: no charge.
    Front f;
    Soldier& s = f.duel(100, 500, Artillery);
    // A setup just below 120 is not enough to start charging.
    s.mortarSetup = 119.0f;
    f.steer(s);
    EXPECT_FALSE(s.wantFire);
}

TEST(ComputerSoldier, ArtilleryWalksOnWhenTheShellWouldHitTerrain) {
    Front f;
    // The wall at 150 to 160, rising to -300, stands in the shell's way: he clears the retreat and
    // advances for 30.
    f.block(150, -300, 160, -100);
    Soldier& s = f.duel(100, 500, Artillery);
    s.retreatTimer = 5.0f;
    f.steer(s);
    EXPECT_FLOAT_EQ(s.advanceTimer, 30.0f);
    EXPECT_FLOAT_EQ(s.retreatTimer, 0.0f);
    EXPECT_EQ(s.move, 1);
}

TEST(ComputerSoldier, ArtilleryNeverTakesCoverNorThrows) {
    Front f;
    f.block(200, -113, 210, -100);
    Soldier& s = f.duel(100, 400, Artillery);
    s.grenades = 2;
    s.underFire = 50.0f;
    s.mood = 1;
    // Every trigger for cover and throwing is present at once: under fire, mood 1, grenades,
    // heavily outnumbered. It is repeated over three steps.
    f.allied.enemyFrontStrength = 9;
    for (int i = 0; i < 3; ++i) {
        f.steer(s);
        EXPECT_FALSE(s.wantCrouch || s.wantProneToggle || s.wantThrow);
        EXPECT_FLOAT_EQ(s.crouchTimer, 0.0f);
        EXPECT_FLOAT_EQ(s.proneTimer, 0.0f);
    }
}

TEST(ComputerSoldier, ThrowsByClass) {
    struct Case {
        const char* name;
        int cls;
        float enemyX;
        bool leads;
        int enemyStrength;
        int grenades;
        bool throws;
        float retreat;  // when the throw leaves this frame
    };
    // Assault throws only while leading, at 150 pixels but not at 100, and only with grenades.
    // Support throws at six enemies but not at five. Recon throws when the enemy holds four
    // against three, whether he leads or not.
    const std::vector<Case> cases = {
        {"assault leading at 150", Assault, 250, true, 0, 2, true, 10},
        {"assault too close", Assault, 200, true, 0, 2, false, 0},
        {"assault not leading", Assault, 250, false, 0, 2, false, 0},
        {"assault without grenades", Assault, 250, true, 0, 0, false, 0},
        {"support outnumbered", Support, 400, true, 6, 1, true, 50},
        {"support not outnumbered", Support, 400, true, 5, 1, false, 0},
        {"recon weaker, two smokes", Recon, 400, false, 4, 2, true, 0},
        {"recon weaker, one smoke", Recon, 400, false, 4, 1, true, 0},
        {"recon not weaker", Recon, 400, false, 3, 2, false, 0},
    };
    for (const Case& c : cases) {
        Front f;
        Soldier& s = f.duel(100, c.enemyX, c.cls);
        if (!c.leads)
            f.allied.leadSoldier = nullptr;
        f.allied.frontStrength = 3;
        f.allied.enemyFrontStrength = c.enemyStrength;
        s.grenades = c.grenades;
        s.throwCharge = 1.9f;
        s.missCount = 1;
        f.steer(s, 0.85f);
        EXPECT_EQ(s.wantThrow, c.throws) << c.name;
        if (!c.throws)
            continue;
        EXPECT_FALSE(s.wantFire) << c.name;
        if (c.cls == Recon) {
            // Recon aims one pixel ahead, raised 7 with two grenades or 3 with one, and keeps his
            // miss count.
            float rise = c.grenades > 1 ? 7.0f : 3.0f;
            EXPECT_FLOAT_EQ(s.aimAngle, angleBetween(100, -114, 101, -114 - rise)) << c.name;
            EXPECT_EQ(s.missCount, 1) << c.name;
        } else {
            const float d = c.enemyX - 100.0f;
            // Example at 150 pixels: lifted = -111.25, then raised by 100 more to -211.25. The
            // throw resets the miss count and sets a retreat of 10 for Assault or 50 for Support.
            const float lifted = -100.0f - d * d * 0.0005f;
            EXPECT_NEAR(s.aimAngle, angleBetween(100, -114, c.enemyX, lifted - d / 1.5f), 1e-3f) << c.name;
            EXPECT_EQ(s.missCount, 0) << c.name;
            EXPECT_FLOAT_EQ(s.retreatTimer, c.retreat) << c.name;
        }
    }
}

}  // namespace
}  // namespace battle
