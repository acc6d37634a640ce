#include "battle/BattleUpdate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "battle/Angles.h"
#include "battle/BattleEffects.h"
#include "platform/testing/ScriptedInput.h"
#include "render/Sprite.h"
#include "support/BattleField.h"
#include "world/MapObjects.h"
#include "world/Terrain.h"

namespace battle {
namespace {

// Solid ground 100 px deep from x = 0 to 2000 with a gap from 800 to 900, and a ramp rising
// to the right from (1200, -100) to (1600, -300).
struct Battlefield : testing::BattleField {
    Battlefield() {
        block(0, -100, 800, 0);
        block(900, -100, 2000, 0);
        auto* a = terrain.addVertex(1200, -100);
        auto* b = terrain.addVertex(1600, -300);
        auto* c = terrain.addVertex(1600, -100);
        terrain.addPolygon(a, b, c, 0);
        terrain.updateMaxX();
    }
};

struct BattleFixture : Battlefield, ::testing::Test {};

TEST_F(BattleFixture, ParachutistFallsLandsOnTheSurfaceAndOnlyThenWalks) {
    Soldier& s = allied.addSoldier(500.7f, -130.2f);
    applyClass(s, Recon);
    player = &s;
    keys.press('D');
    int updates = 0;
    while (s.parachuting && updates < 100) {
        update(allied);
        ++updates;
    }
    // -127, -124, ... -100 lies on the surface's edge, not inside; -97 is inside.
    EXPECT_EQ(updates, 11);
    EXPECT_EQ(s.x, 500.0f);   // truncated while falling, and no walking in the landing update
    EXPECT_EQ(s.y, -100.0f);  // stepped back up out of the ground
    EXPECT_EQ(s.dropFade, 44.0f);
    update(allied);
    EXPECT_FLOAT_EQ(s.x, 502.8f);  // walks from the next update on
    EXPECT_EQ(s.y, -100.0f);
}

TEST_F(BattleFixture, DropFadeAndSwayGrowWhileFalling) {
    Soldier& s = allied.addSoldier(300, -2000);
    float sway = s.parachuteSway;
    for (int i = 0; i < 70; ++i)
        update(allied);
    EXPECT_TRUE(s.parachuting);
    EXPECT_EQ(s.y, -2000.0f + 210);
    EXPECT_EQ(s.dropFade, 255.0f);  // held at full
    EXPECT_NEAR(s.parachuteSway, sway + 7.0f, 1e-4);
}

// Ground from 2000 to 2200, 100 px deep, whose triangles share the vertical edge x = 2100, which
// none of them claims.
struct SeamFixture : BattleFixture {
    SeamFixture() {
        auto* a = terrain.addVertex(2000, -100);
        auto* b = terrain.addVertex(2100, -100);
        auto* c = terrain.addVertex(2100, 0);
        auto* d = terrain.addVertex(2200, -100);
        terrain.addPolygon(a, b, c, 0);
        terrain.addPolygon(b, d, c, 0);
        terrain.addPolygon(a, c, terrain.addVertex(2000, 0), 0);
        terrain.addPolygon(d, terrain.addVertex(2200, 0), c, 0);
        terrain.updateMaxX();
    }
};

TEST_F(SeamFixture, ParachutistWithNothingBelowLandsAtTheFloor) {
    // Over the gap, and on the shared edge, no polygon claims his column: he must still come
    // down rather than fall for ever.
    for (float x : {850.0f, 2100.0f}) {
        Soldier& s = allied.addSoldier(x, -130);
        int updates = 0;
        while (s.parachuting && updates < 1000) {
            update(allied);
            ++updates;
        }
        EXPECT_FALSE(s.parachuting) << x;
        EXPECT_EQ(s.y, 2.0f) << x;  // -130 + 3 per update first reaches 0 or more at 2
        EXPECT_EQ(updates, 44) << x;
        s.dead = true;
    }
    // Each landing dropped its canopy.
    EXPECT_EQ(effects.particles.size(), 2u);
}

TEST_F(SeamFixture, SoldierWhoDropsThroughASharedEdgeIsLiftedBackOnceOffIt) {
    Soldier s;
    s.x = 2100.0f;
    s.y = -100.0f;
    keepOnGround(s, terrain);
    EXPECT_EQ(s.y, 0.0f);  // nothing claims the edge: down to the floor
    keepOnGround(s, terrain);
    EXPECT_EQ(s.y, 0.0f);
    s.x = 2101.5f;
    keepOnGround(s, terrain);
    EXPECT_EQ(s.y, -100.0f);  // lifted from inside the ground back onto it
    // Under a real gap nothing is lifted.
    s.x = 850.0f;
    s.y = 0.0f;
    keepOnGround(s, terrain);
    EXPECT_EQ(s.y, 0.0f);
}

TEST_F(BattleFixture, GroundContactOverGapsAndOutsideTheTerrain) {
    struct Case {
        float x, y, expectedY;
    } cases[] = {
        {400, -160, -100},                      // above ground: drops onto it
        {400, -60, -100},                       // inside: pushed up out of it
        {850, -100, 0},                         // over the gap: falls to y = 0 and stays
        {850, 0, 0},       {1400, -150, -201},  // on the ramp, whose edge at -200 counts as inside
    };
    for (const Case& c : cases) {
        Soldier s;
        s.x = c.x;
        s.y = c.y;
        keepOnGround(s, terrain);
        EXPECT_EQ(s.y, c.expectedY) << c.x << "," << c.y;
    }
    // A soldier walking into the gap drops into it in the same update.
    Soldier& s = grounded(allied, 799);
    player = &s;
    keys.press('D');
    update(allied);
    EXPECT_FLOAT_EQ(s.x, 801.25f);
    EXPECT_EQ(s.y, 0.0f);
}

TEST_F(BattleFixture, WalkingStopsAtOneAndAtWidthMinus32) {
    Soldier& s = grounded(allied, 1966);
    player = &s;
    keys.press('D');
    update(allied);
    update(allied);
    EXPECT_EQ(s.x, 1968.0f);  // maxX 2000 - 32
    keys.release('D');
    keys.press('A');
    s.x = 2;
    update(allied);
    EXPECT_EQ(s.x, 1.0f);
    EXPECT_EQ(s.y, -100.0f);
}

TEST_F(BattleFixture, CrouchedPlayerStandsUpBeforeHeWalks) {
    Soldier& s = grounded(allied, 400);
    player = &s;
    keys.press('S');
    for (int i = 0; i < 6; ++i)
        update(allied);
    EXPECT_EQ(s.crouch, 60.0f);
    keys.release('S');
    keys.press('D');
    int stillUpdates = 0;
    while (s.x == 400.0f && stillUpdates < 20) {
        update(allied);
        ++stillUpdates;
    }
    EXPECT_EQ(stillUpdates, 6);  // five updates standing up, the sixth walks
    EXPECT_EQ(s.crouch, 0.0f);
}

TEST_F(BattleFixture, GoingProneOnFlatGroundStopsTheWalkAndHoldsIt) {
    Soldier& s = grounded(allied, 400);
    player = &s;
    input.aimX = 600;
    input.aimY = -114;
    keys.press('D');
    update(allied);
    float walkedTo = s.x;
    keys.press('W');
    update(allied);
    EXPECT_TRUE(s.prone);
    EXPECT_EQ(s.x, walkedTo);  // the toggle cancels this update's walk
    EXPECT_EQ(s.groundLeftY, -100.0f);
    EXPECT_EQ(s.groundRightY, -100.0f);
    EXPECT_EQ(s.proneAngle, 90.0f);
    EXPECT_EQ(s.proneSide, 1);
    EXPECT_EQ(s.proneProgress, 13.0f);
    for (int i = 0; i < 10; ++i)
        update(allied);
    EXPECT_EQ(s.x, walkedTo);  // cannot walk while lying
    EXPECT_EQ(s.proneProgress, 90.0f);
    // Aiming behind him is held at the limit of his side.
    input.aimX = 100;
    input.aimY = -150;
    update(allied);
    EXPECT_EQ(s.aimAngle, 89.0f);
    // Releasing and pressing the key again gets him up; he walks once he is up.
    keys.release('W');
    update(allied);
    keys.press('W');
    update(allied);
    EXPECT_FALSE(s.prone);
    EXPECT_EQ(s.proneProgress, 82.0f);
    keys.release('W');
    for (int i = 0; i < 10; ++i)
        update(allied);
    EXPECT_EQ(s.x, walkedTo);
    EXPECT_EQ(s.proneProgress, 2.0f);
    update(allied);  // ends below 0 and walks in the same update
    EXPECT_EQ(s.proneProgress, -6.0f);
    EXPECT_GT(s.x, walkedTo);
}

TEST_F(BattleFixture, GoingProneOnTheRampMeasuresItsSlope) {
    Soldier& s = grounded(allied, 1400, Assault, -190);
    player = &s;
    input.aimX = 1700;  // facing right, up the ramp
    input.aimY = -215;
    update(allied);
    ASSERT_EQ(s.y, -201.0f);
    keys.press('W');
    update(allied);
    // Surface at x 1397 is -198.5 and at 1403 -201.5: the first free whole pixel above each.
    EXPECT_EQ(s.groundLeftY, -199.0f);
    EXPECT_EQ(s.groundRightY, -202.0f);
    EXPECT_FLOAT_EQ(s.slopeAngle, angleBetween(1397, -199, 1403, -202));
    EXPECT_NEAR(s.slopeAngle, 26.6f, 0.1f);
    EXPECT_EQ(s.proneAngle, 64.0f);  // 90 - 26.6, truncated
}

TEST_F(BattleFixture, ArtilleryNeitherCrouchesNorGoesProne) {
    Soldier& s = grounded(allied, 400, Artillery);
    player = &s;
    keys.press('S');
    keys.press('W');
    update(allied);
    EXPECT_EQ(s.crouch, 0.0f);
    EXPECT_FALSE(s.prone);
    EXPECT_EQ(s.mortarSetup, 4.0f);
}

TEST_F(BattleFixture, ComputerSoldiersWithoutSteeringStandStill) {
    Soldier& s = grounded(axis, 1000);
    for (int i = 0; i < 5; ++i)
        update(axis);
    EXPECT_EQ(s.x, 1000.0f);
    EXPECT_EQ(s.walkFrame, 8);
}

TEST_F(BattleFixture, BookkeepingAndFlagCrossingRunInTheUpdate) {
    world::Flag* flag = map.addFlag(420, -100);
    Soldier& a = grounded(allied, 400);
    Soldier& x = grounded(axis, 700);
    grounded(axis, 1900);
    player = &a;
    keys.press('D');
    update(allied);
    EXPECT_EQ(allied.leadSoldier, &a);
    EXPECT_EQ(allied.nearestEnemy, &x);
    EXPECT_EQ(allied.frontStrength, 3);
    EXPECT_EQ(allied.enemyFrontStrength, 0);  // the Axis has not chosen yet
    EXPECT_EQ(allied.objectiveFlag, flag);
    for (int i = 0; i < 8; ++i)
        update(allied);
    EXPECT_EQ(flag->owner, &allied);
    update(axis);
    EXPECT_EQ(axis.nearestEnemy, &a);
    EXPECT_EQ(axis.frontStrength, 3);  // the soldier at 1900 is too far
    EXPECT_EQ(axis.enemyFrontStrength, 3);
}

TEST_F(BattleFixture, DeathFlagsTheSoldierWhoStaysUntilTheDraw) {
    Soldier& s = grounded(allied, 400);
    Soldier& falling = allied.addSoldier(500, -900);
    s.health = 0;
    falling.health = -1;
    update(allied);
    EXPECT_TRUE(s.dead);
    EXPECT_TRUE(falling.dead);
    EXPECT_EQ(allied.soldierCount(), 2);
    update(axis);
    EXPECT_EQ(axis.nearestEnemy, &falling);  // still chosen until removed
    EXPECT_FALSE(allied.drawSoldiers(0, 0, nullptr));
    EXPECT_EQ(allied.soldierCount(), 0);
    EXPECT_EQ(allied.losses, 2);
    EXPECT_EQ(axis.nearestEnemy, nullptr);
}

// The particle a step is expected to leave, all tinted white.
struct ExpectedParticle {
    float x, y, vx, vy, gravity, life;
    int image;
};

void expectParticle(const Particle& p, const ExpectedParticle& e) {
    EXPECT_FLOAT_EQ(p.x, e.x);
    EXPECT_FLOAT_EQ(p.y, e.y);
    EXPECT_FLOAT_EQ(p.vx, e.vx);
    EXPECT_FLOAT_EQ(p.vy, e.vy);
    EXPECT_FLOAT_EQ(p.gravity, e.gravity);
    EXPECT_EQ(p.life, e.life);
    EXPECT_EQ(p.fade, 30.0f);
    EXPECT_EQ(p.image, e.image);
    EXPECT_EQ(p.red, 255);
    EXPECT_EQ(p.green, 255);
    EXPECT_EQ(p.blue, 255);
    EXPECT_FALSE(p.dead);
}

// The generator's next draws after seeding it, to replay the order in which a step uses them.
std::vector<int> drawsAfter(unsigned seed, int count) {
    std::srand(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(std::rand());
    return draws;
}

// A drop from a standing body uses three draws: height, sideways speed, life.
ExpectedParticle standingBlood(float x, float y, const int* draw) {
    return {x,    y - 8 - draw[0] % 10,   draw[1] % 3 - 1.5f,  -0.5f,
            0.1f, 500.0f + draw[2] % 100, effect_image::kBlood};
}

ExpectedParticle canopy(float x, float y, int draw) {
    return {x, y - 48, 0.0f, 4.0f, 0.05f, 300.0f + draw % 100, effect_image::kParachute};
}

struct DeathFixture : BattleFixture {
    std::array<render::Sprite, kSoldierImageCount> images;
    DeathFixture() { allied.setSoldierImages(images); }
    std::vector<Particle> particles() const { return {effects.particles.begin(), effects.particles.end()}; }
};

TEST_F(DeathFixture, LandingDropsTheCanopyOnce) {
    Soldier& s = allied.addSoldier(500.7f, -130.2f);
    std::vector<int> draws = drawsAfter(11, 1);
    std::srand(11);
    while (s.parachuting) {
        EXPECT_TRUE(effects.particles.empty());
        update(allied);
    }
    ASSERT_EQ(effects.particles.size(), 1u);
    expectParticle(effects.particles.front(), canopy(500, -100, draws[0]));
    update(allied);
    EXPECT_EQ(effects.particles.size(), 1u);
    EXPECT_TRUE(effects.explosions.empty());
}

TEST_F(DeathFixture, StandingOrBarelyLyingSoldierBleedsAndFalls) {
    struct Case {
        float aim;
        bool prone;
        float proneProgress;  // before this update's turn of the body
        bool mirrored;
    } cases[] = {
        {89.0f, false, 0.0f, false},  {90.0f, false, 0.0f, true},   {270.0f, false, 0.0f, true},
        {271.0f, false, 0.0f, false}, {45.0f, false, 53.0f, false},  // getting up, exactly halfway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        effects.clearParticles();
        effects.clearExplosions();
        Soldier& s = grounded(allied, 400);
        s.aimAngle = c.aim;
        s.prone = c.prone;
        s.proneProgress = c.proneProgress;
        s.proneAngle = 90;
        s.proneSide = 1;
        s.health = 0;
        std::vector<int> draws = drawsAfter(5, 12);
        std::srand(5);
        update(allied);
        std::vector<Particle> ps = particles();
        ASSERT_EQ(ps.size(), 4u);
        for (int i = 0; i < 4; ++i)
            expectParticle(ps[i], standingBlood(400, -100, &draws[3 * i]));
        ASSERT_EQ(effects.explosions.size(), 1u);
        const Explosion& fall = effects.explosions.front();
        EXPECT_EQ(fall.x, 400.0f);
        EXPECT_EQ(fall.y, -100.0f);
        EXPECT_EQ(fall.images, images.data());
        EXPECT_EQ(fall.mirrored, c.mirrored);
        EXPECT_EQ(fall.frame, 0);
        EXPECT_TRUE(s.dead);
        allied.removeDeadSoldiers(nullptr);
    }
}

TEST_F(DeathFixture, DeathInTheAirLeavesTheCanopyAndSevenDrops) {
    Soldier& s = allied.addSoldier(500, -900);
    s.health = 0;
    std::vector<int> draws = drawsAfter(9, 22);
    std::srand(9);
    update(allied);
    std::vector<Particle> ps = particles();
    ASSERT_EQ(ps.size(), 8u);
    // Four drops, the canopy, then three more, all from the point he fell to in this update.
    for (int i = 0; i < 4; ++i)
        expectParticle(ps[i], standingBlood(500, -897, &draws[3 * i]));
    expectParticle(ps[4], canopy(500, -897, draws[12]));
    for (int i = 0; i < 3; ++i)
        expectParticle(ps[5 + i], standingBlood(500, -897, &draws[13 + 3 * i]));
    EXPECT_TRUE(effects.explosions.empty());
    EXPECT_TRUE(s.dead);
}

TEST_F(DeathFixture, SoldierLyingMoreThanHalfwayBleedsAtHisBodyPoints) {
    Soldier& s = grounded(allied, 400);
    s.prone = true;
    s.proneProgress = 33;  // 46 after this update's turn: just past half of 90
    s.proneAngle = 90;
    s.proneSide = 1;
    const float bodyX[3] = {391, 400, 409};
    const float bodyY[3] = {-99, -100, -101};
    std::copy(std::begin(bodyX), std::end(bodyX), s.proneBodyX);
    std::copy(std::begin(bodyY), std::end(bodyY), s.proneBodyY);
    s.health = 0;
    std::vector<int> draws = drawsAfter(3, 36);
    std::srand(3);
    update(allied);
    ASSERT_EQ(s.proneProgress, 46.0f);
    std::vector<Particle> ps = particles();
    ASSERT_EQ(ps.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const int* d = &draws[4 * i];
        const int point = i / 3;
        // Height, sideways speed, fall speed, life; the speeds are fractions, not whole steps.
        expectParticle(ps[i], {bodyX[point], bodyY[point] + 1 - d[0] % 3, d[1] % 3 / 2.0f - 1.5f,
                               d[2] % 10 / 100.0f - 0.5f, 0.1f, 500.0f + d[3] % 100, effect_image::kBlood});
    }
    EXPECT_TRUE(effects.explosions.empty());
    EXPECT_TRUE(s.dead);
}

TEST_F(BattleFixture, NearestEnemyIsHiddenByThickSmokeAboveHisFeet) {
    Soldier& enemy = grounded(axis, 700);
    grounded(allied, 400);
    struct Case {
        float puffY, life;
        bool hidden;
    } cases[] = {
        {-125.0f, 200.0f, true},   // 15 px above the test point 10 px over his feet
        {-94.0f, 200.0f, false},   // covers his feet but is 16 px below the test point
        {-110.0f, 120.0f, false},  // too thin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puffY);
        effects.clearSmoke();
        effects.addSmokePuff(700, c.puffY, 0, 0, c.life, 1, 0, 1);
        update(allied);
        EXPECT_EQ(allied.nearestEnemy, &enemy);
        EXPECT_EQ(allied.nearestEnemyInSmoke, c.hidden);
    }
    // With nobody left to aim at the flag clears even inside smoke.
    effects.clearSmoke();
    effects.addSmokePuff(700, -110, 0, 0, 200, 1, 0, 1);
    update(allied);
    ASSERT_TRUE(allied.nearestEnemyInSmoke);
    enemy.dead = true;
    axis.removeDeadSoldiers(nullptr);
    update(allied);
    EXPECT_EQ(allied.nearestEnemy, nullptr);
    EXPECT_FALSE(allied.nearestEnemyInSmoke);
}

// A whole battle frame of the steps that exist: waves, both updates, then the sweeps.
struct Snapshot {
    std::vector<float> values;
    bool operator==(const Snapshot&) const = default;
};

Snapshot runBattle(unsigned seed) {
    Battlefield run;
    world::Flag* a = run.map.addFlag(300, -100);
    world::Flag* b = run.map.addFlag(1700, -100);
    a->owner = &run.allied;
    b->owner = &run.axis;
    run.allied.reinforcementTimer = run.axis.reinforcementTimer = 5;
    std::srand(seed);
    const float steps[] = {1.0f, 0.7f, 1.6f, 0.05f, 2.5f};
    for (int frame = 0; frame < 600; ++frame) {
        float dt = steps[frame % 5];
        Soldier* wave = run.allied.spawnReinforcements(dt, run.map.firstFlag());
        if (!run.player && wave)
            run.player = wave;
        run.axis.spawnReinforcements(dt, run.map.firstFlag());
        if (frame == 200)
            run.keys.press('D');
        if (frame == 400)
            run.keys.press('W');
        run.update(run.allied, dt);
        run.update(run.axis, dt);
        if (run.allied.drawSoldiers(0, 0, run.player))
            run.player = nullptr;
        run.axis.drawSoldiers(0, 0, run.player);
    }
    Snapshot snap;
    for (Army* army : {&run.allied, &run.axis}) {
        snap.values.push_back(static_cast<float>(army->soldierCount()));
        snap.values.push_back(army->reinforcementTimer);
        for (const Soldier& s : army->soldiers) {
            for (float v : {s.x, s.y, s.walkPhase, s.proneProgress, s.dropFade, s.moodTimer})
                snap.values.push_back(v);
            for (int v : {s.soldierClass, s.walkFrame, s.mood, s.aimJitter, static_cast<int>(s.parachuting)})
                snap.values.push_back(static_cast<float>(v));
        }
    }
    // The canopies of the landings draw from the same generator as everything else.
    for (const Particle& p : run.effects.particles)
        for (float v : {p.x, p.y, p.life})
            snap.values.push_back(v);
    return snap;
}

TEST(BattleRun, SameSeedAndFrameTimesGiveTheSameBattle) {
    Snapshot first = runBattle(2024);
    EXPECT_EQ(first, runBattle(2024));
    EXPECT_GT(first.values.size(), 20u);  // both sides have soldiers on the field
    EXPECT_FALSE(first == runBattle(7));
}

}  // namespace
}  // namespace battle
