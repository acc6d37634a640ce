#include "battle/Projectiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Field.h"
#include "platform/testing/RecordingDevice.h"
#include "render/Sprite.h"

namespace battle {
namespace {

using testing::Field;

struct ProjectilesFixture : Field, ::testing::Test {};

// A bullet of `army` placed on a given last move, as its update would leave it.
Bullet& placeBullet(Army& army, float prevX, float prevY, float x, float y, bool recon = false) {
    Bullet& b = army.fireBullet(prevX, prevY, 0, nullptr, 0, recon);
    b.previousX = prevX;
    b.previousY = prevY;
    b.x = x;
    b.y = y;
    return b;
}

Bomb& placeBomb(Army& army, float x, float y, float vx, float vy, int bounces, int kind) {
    Bomb& b = army.throwBomb(x, y, static_cast<float>(bounces), kind, 0, 0);
    b.x = x;
    b.y = y;
    b.vx = vx;
    b.vy = vy;
    return b;
}

TEST(BulletFlight, StopsAtTerrainAlongItsPathNotOnlyAtItsEndPoint) {
    struct Case {
        int state;
        bool stops;
    };
    for (Case c :
         {Case{world::kStateSolid, true}, Case{world::kStateHollow, true}, Case{world::kStateFake, false}}) {
        SCOPED_TRACE(c.state);
        Field f;
        f.block(604, -300, 607, -100, c.state);  // a wall thinner than one move
        Soldier& shooter = f.grounded(f.allied, 500, Assault);
        int misses = shooter.missCount;
        Bullet& b = f.allied.fireBullet(590, -150, 0, &shooter, 10, false);
        // dt 2: from x 595 to 615, sampled at 615, 610, 605, 600.
        f.allied.updateBullets(f.terrain, 2, f.effects, 1000);
        EXPECT_NEAR(b.vy, 0.2f, 1e-5f);
        EXPECT_EQ(b.previousX, 595.0f);
        EXPECT_EQ(b.spent, c.stops);
        EXPECT_FLOAT_EQ(b.x, c.stops ? 605.0f : 615.0f);
        EXPECT_EQ(shooter.missCount, misses + (c.stops ? 1 : 0));
        // Dirt thrown up where it struck; a trail puff at every sample.
        ASSERT_EQ(f.effects.particles.size(), c.stops ? 3u : 0u);
        for (const Particle& p : f.effects.particles) {
            EXPECT_EQ(p.image, effect_image::kDirt);
            EXPECT_FLOAT_EQ(p.x, 605.0f);
            EXPECT_EQ(p.red * 65536 + p.green * 256 + p.blue, 100 * 65536 + 130 * 256 + 60);
        }
        ASSERT_EQ(f.effects.smoke().size(), 4u);
        EXPECT_FLOAT_EQ(f.effects.smoke().front().x, 615.0f);  // the first sample is the new position
        for (const SmokePuff& p : f.effects.smoke()) {
            EXPECT_EQ(p.size, 0.15f);
            EXPECT_GE(p.life, 20.0f);
            EXPECT_LT(p.life, 30.0f);
        }
        // No trail while the clock stands still since the previous update.
        f.allied.updateBullets(f.terrain, 2, f.effects, 1000);
        EXPECT_EQ(f.effects.smoke().size(), 4u);
    }
}

TEST_F(ProjectilesFixture, BulletLeavingTheBattlefieldIsSpentAndCountsAMiss) {
    // Ground spans x 0 .. 2000 and its top is y -100: the limits are x 0 .. 2016, y -700 .. 0.
    struct Case {
        float x, y;
        bool leaves;
    };
    const Case cases[] = {
        {-0.5f, -500, true},   {0.5f, -500, false},    {2016.5f, -500, true}, {2015.5f, -500, false},
        {1000, -700.5f, true}, {1000, -699.5f, false}, {2010, 0.5f, true},    {2010, -0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Soldier& shooter = grounded(allied, 500, Assault);
        shooter.missCount = 0;
        Bullet& b = allied.fireBullet(c.x, c.y - 0.1f, 0, &shooter, 0, false);
        b.vy = 0.0f;  // gravity alone brings it to (x, y) in one time unit
        allied.updateBullets(terrain, 1, effects, 1000);
        EXPECT_NEAR(b.y, c.y, 1e-3f);
        EXPECT_EQ(b.spent, c.leaves);
        EXPECT_EQ(shooter.missCount, c.leaves ? 1 : 0);
    }
    // A bullet already spent by a hit is not credited again for leaving.
    Soldier& shooter = grounded(allied, 500, Assault);
    shooter.missCount = 0;
    Bullet& b = allied.fireBullet(-5, -500, 0, &shooter, 0, false);
    b.spent = true;
    allied.updateBullets(terrain, 1, effects, 1000);
    EXPECT_EQ(shooter.missCount, 0);
}

TEST_F(ProjectilesFixture, ShooterReferenceNeverOutlivesTheShooter) {
    // Killed this frame: the next bullet update forgets him, so misses stop counting.
    Soldier& killed = grounded(allied, 500, Assault);
    Bullet& first = allied.fireBullet(500, -110, 90, &killed, 10, false);  // straight down
    killed.dead = true;
    int misses = killed.missCount;
    allied.updateBullets(terrain, 1, effects, 1000);
    EXPECT_TRUE(first.spent);
    EXPECT_EQ(first.shooter, nullptr);
    EXPECT_EQ(killed.missCount, misses);

    // Removed by a soldier draw before his bullet moved again: the removal clears the
    // reference, and the later updates read nothing freed.
    Soldier& removed = grounded(allied, 600, Recon);
    Bullet& second = allied.fireBullet(600, -300, 90, &removed, 10, true);
    allied.updateBullets(terrain, 1, effects, 1001);
    EXPECT_EQ(second.shooter, &removed);
    removed.dead = true;
    allied.removeDeadSoldiers(nullptr);
    EXPECT_EQ(second.shooter, nullptr);
    for (int i = 0; i < 30 && !second.spent; ++i)
        allied.updateBullets(terrain, 1, effects, 1002 + static_cast<std::uint32_t>(i));
    EXPECT_TRUE(second.spent);

    // Emptying the soldier list before a battle clears every shooter too.
    Soldier& last = grounded(allied, 700, Support);
    Bullet& third = allied.fireBullet(700, -300, 90, &last, 10, false);
    allied.clearSoldiers();
    EXPECT_EQ(third.shooter, nullptr);
    allied.updateBullets(terrain, 1, effects, 2000);
}

TEST(BombFlight, BouncesReflectOffGroundWallsAndOverhangs) {
    struct Case {
        const char* name;
        bool wall, ceiling;
        float x, y, vx, vy;
        float endY, endVx, endVy;
    };
    const Case cases[] = {
        // Falling onto flat ground: back above the surface, vertical speed reversed, both thirds.
        {"ground", false, false, 190, -102, 4, 3, -100.19f, 4.0f / 3, -3.81f / 3},
        // The reflected move would enter the wall at x 200: it turns round horizontally instead.
        {"wall", true, false, 190, -102, 4, 3, -100.19f, -4.0f / 3, 3.81f / 3},
        // Rising into an overhang with free space below: pushed down out of it.
        {"overhang", false, true, 450, -148, 0, -3, -149.19f, 0, 2.19f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f;
        if (c.wall)
            f.block(200, -300, 300, -100);
        if (c.ceiling)
            f.block(400, -200, 500, -150);
        Bomb& b = placeBomb(f.allied, c.x, c.y, c.vx, c.vy, 3, Grenade);
        f.allied.updateBombs(f.terrain, 2, f.effects);  // h = 1
        EXPECT_NEAR(b.y, c.endY, 1e-3f);
        EXPECT_NEAR(b.vx, c.endVx, 1e-4f);
        EXPECT_NEAR(b.vy, c.endVy, 1e-4f);
        EXPECT_EQ(b.bounces, 2);
        EXPECT_FALSE(b.spent);
    }
}

TEST_F(ProjectilesFixture, GrenadeBurstsAtItsFourthGroundContact) {
    Bomb& b = placeBomb(allied, 1000, -110, 0, 4, 3, Grenade);
    int contacts = 0;
    int lastBounces = b.bounces;
    for (int i = 0; i < 400 && !b.spent; ++i) {
        allied.updateBombs(terrain, 1, effects);
        if (b.bounces != lastBounces) {
            ++contacts;
            lastBounces = b.bounces;
        }
    }
    EXPECT_TRUE(b.spent);
    EXPECT_EQ(contacts, 3);
    EXPECT_EQ(b.bounces, 0);
    EXPECT_EQ(allied.shrapnel.size(), 3u);
}

TEST_F(ProjectilesFixture, BurstsAndTheirSoundsByKind) {
    platform::testing::RecordingDevice device;
    render::Sprite bombImage;
    bombImage.setDevice(&device);
    ASSERT_TRUE(bombImage.load("bomb", 0));
    allied.setProjectileImages(nullptr, &bombImage, nullptr);
    struct Case {
        int kind;
        std::size_t fragments;
        std::string sound;  // "" none; "grenade" any of the three
    };
    const Case cases[] = {{Grenade, 3, "grenade"},
                          {Shell, 3, "sfx/shellimpact.wav"},
                          {SmokeGrenade, 0, "sfx/smokegrenade.wav"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        allied.shrapnel.clear();
        out.log->plays.clear();
        Bomb& b = placeBomb(allied, 1000, -101, 0, 2, 0, c.kind);
        allied.updateBombs(terrain, 2, effects);
        ASSERT_TRUE(b.spent);
        ASSERT_EQ(allied.shrapnel.size(), c.fragments);
        bool explosive = c.kind != SmokeGrenade;
        EXPECT_EQ(effects.explosions.size(), explosive ? 1u : 0u);
        EXPECT_EQ(effects.particles.size(), explosive ? 6u : 0u);  // dirt
        ASSERT_EQ(effects.smoke().size(), explosive ? 6u : 24u);
        int small = 0;
        for (const SmokePuff& p : effects.smoke()) {
            EXPECT_LE(p.y, b.y);
            small += p.size == 0.3f ? 1 : 0;
        }
        EXPECT_EQ(small, explosive ? 0 : 4);
        effects.clearExplosions();
        effects.clearParticles();
        effects.clearSmoke();
        if (c.fragments) {
            // Left, right and either way, all upward, each one full step ahead of the burst.
            const float lowVx[] = {-1.9f, 1.0f, -2.0f};
            const float highVx[] = {-1.0f, 1.9f, 1.9f};
            int i = 0;
            for (const Shrapnel& s : allied.shrapnel) {
                EXPECT_GE(s.vx, lowVx[i] - 1e-5f);
                EXPECT_LE(s.vx, highVx[i] + 1e-5f);
                EXPECT_LE(s.vy, -2.0f + 1e-5f);
                EXPECT_GE(s.vy, -3.9f - 1e-5f);
                EXPECT_FLOAT_EQ(s.x, b.x + s.vx);
                EXPECT_FLOAT_EQ(s.y, b.y + s.vy);
                ++i;
            }
        }
        float x = b.x, y = b.y;
        allied.drawBombs(0, -480);
        EXPECT_TRUE(allied.bombs.empty());
        ASSERT_EQ(out.log->plays.size(), 1u);
        if (c.sound == "grenade")
            EXPECT_TRUE(out.log->plays[0].sound.starts_with("sfx/grenade")) << out.log->plays[0].sound;
        else
            EXPECT_EQ(out.log->plays[0].sound, c.sound);
        EXPECT_EQ(out.log->plays[0].position.x, x);
        EXPECT_EQ(out.log->plays[0].position.z, y);
    }
    // A marker that has run its time leaves without a sound.
    out.log->plays.clear();
    placeBomb(allied, 1000, -300, 0, 0, 0, BarrageMarker).spent = true;
    allied.drawBombs(0, -480);
    EXPECT_TRUE(allied.bombs.empty());
    EXPECT_TRUE(out.log->plays.empty());
}

TEST_F(ProjectilesFixture, BarrageMarkerSmokesCallsShellsAndExpires) {
    // Landed at full fall speed, so it touches the ground in every update; bombs move on half
    // the frame time.
    Bomb& marker = placeBomb(allied, 1000, -100.2f, 0, 20, 0, BarrageMarker);
    std::vector<int> shellUpdates;
    int firstSmoke = 0, expired = 0;
    for (int update = 1; update <= 320 && !expired; ++update) {
        std::size_t before = allied.bombs.size();
        allied.updateBombs(terrain, 1, effects);
        if (!marker.firstPuff && !firstSmoke)
            firstSmoke = update;
        if (marker.spent)
            expired = update;
        if (allied.bombs.size() > before) {
            ASSERT_EQ(allied.bombs.size(), before + 1);
            const Bomb& shell = allied.bombs.back();
            EXPECT_EQ(shell.kind, Shell);
            EXPECT_EQ(shell.bounces, 0);
            EXPECT_GE(shell.x, 800.0f);
            EXPECT_LT(shell.x, 1200.0f);
            EXPECT_EQ(shell.previousY, marker.y - 850.0f);
            shellUpdates.push_back(update);
        }
    }
    EXPECT_EQ(firstSmoke, 20);
    EXPECT_EQ(shellUpdates, (std::vector<int>{100, 150, 200, 250, 300}));
    EXPECT_EQ(expired, 300);
    EXPECT_EQ(marker.vx, 0.0f);
    // Red smoke: a tall first puff with the first regular one, then one every 10 time units.
    // The shells' own bursts add white smoke, which is left out here.
    std::vector<const SmokePuff*> red;
    for (const SmokePuff& p : effects.smoke()) {
        if (p.red == 255 && p.green == 200 && p.blue == 200)
            red.push_back(&p);
    }
    ASSERT_EQ(red.size(), 2u + 28u);
    EXPECT_EQ(red.front()->size, 1.5f);
    EXPECT_EQ(red.back()->size, 1.0f);
}

TEST_F(ProjectilesFixture, BombsAndFragmentsOutsideTheBattlefieldAreSpent) {
    // Ground to x 2000: the side limits are 0 and 2010; nothing below y 0.
    struct Case {
        float x, y;
        bool out;
    };
    const Case cases[] = {{-0.5f, -500, true},
                          {0.5f, -500, false},
                          {2010.5f, -500, true},
                          {2009.5f, -500, false},
                          {2005, 0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Bomb& b = placeBomb(allied, c.x, c.y, 0, -0.81f / 2, 0, Shell);  // gravity cancels the rise
        allied.updateBombs(terrain, 1, effects);
        EXPECT_EQ(b.spent, c.out);
        Shrapnel& s = allied.addShrapnel(c.x, c.y, 0, 0);
        s.vy = -0.14f;
        allied.updateShrapnel(terrain, 1);
        EXPECT_EQ(s.spent, c.out);
    }
}

TEST_F(ProjectilesFixture, FragmentsFallSpinAndStopInTheGround) {
    std::srand(4);
    int spin = std::rand() % 360;
    std::srand(4);
    Shrapnel& s = allied.addShrapnel(1000, -150, 1, -2);
    EXPECT_EQ(s.x, 1001.0f);
    EXPECT_EQ(s.y, -152.0f);
    EXPECT_EQ(s.spin, static_cast<float>(spin));
    s.spin = 352;
    allied.updateShrapnel(terrain, 1);
    EXPECT_FLOAT_EQ(s.vy, -1.86f);
    EXPECT_FLOAT_EQ(s.y, -153.86f);
    EXPECT_EQ(s.spin, 0.0f);  // past 355 it starts again at 0
    for (int i = 0; i < 100 && !s.spent; ++i)
        allied.updateShrapnel(terrain, 1);
    EXPECT_TRUE(s.spent);
    EXPECT_GT(s.y, -100.0f);
}

TEST_F(ProjectilesFixture, BodyBoxFollowsThePosture) {
    enum Posture { Walking, Standing, Crouched30, Crouched29, HalfwayDown, Lying };
    struct Case {
        Posture posture;
        float dx, dy;   // where the bullet stands after its move, from the feet
        bool vertical;  // moving down 10 px, else moving left 10 px
        bool hit;
    };
    const Case cases[] = {
        {Walking, 1, -27.5f, false, true},
        {Walking, 1, -28.5f, false, false},
        {Standing, 1, -19.5f, false, true},
        {Standing, 1, -20.5f, false, false},
        {Standing, 1, -0.5f, false, true},
        {Standing, 1, 0, false, false},
        {Standing, 3.9f, -10, false, true},
        {Standing, 4, -10, true, false},
        {Crouched30, 1, -12.5f, false, true},
        {Crouched30, 1, -13.5f, false, false},
        {Crouched29, 1, -19.5f, false, true},
        {HalfwayDown, 1, -19.5f, false, true},
        // Lying: squares of +-4 around (x - 9, y - 1), (x, y - 1), (x + 9, y - 1).
        {Lying, 6, 0, true, true},
        {Lying, 4.5f, 0, true, false},
        {Lying, -4.5f, 0, true, false},
        {Lying, -12, 0, true, true},
        {Lying, -13.5f, 0, true, false},
        {Lying, 1, -19.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.posture) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        allied.soldiers.clear();
        axis.bullets.clear();
        Soldier& s = grounded(allied, 1000, Assault);
        if (c.posture == Walking)
            s.move = 1;
        if (c.posture == Crouched30)
            s.crouch = 30;
        if (c.posture == Crouched29)
            s.crouch = 29;
        s.proneAngle = 90;
        if (c.posture == HalfwayDown)
            s.proneProgress = 45;
        if (c.posture == Lying) {
            s.proneProgress = 90;
            for (int i = 0; i < 3; ++i) {
                s.proneBodyX[i] = 1000.0f + 9.0f * static_cast<float>(i - 1);
                s.proneBodyY[i] = -101.0f;
            }
        }
        float x = 1000 + c.dx, y = -100 + c.dy;
        Bullet& b = c.vertical ? placeBullet(axis, x, y - 10, x, y) : placeBullet(axis, x + 10, y, x, y);
        allied.applyHits(axis, s, effects, 1, nullptr);
        EXPECT_EQ(s.health, c.hit ? 2 : 3);
        EXPECT_EQ(b.spent, c.hit);
        ASSERT_EQ(effects.particles.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(b.x, s.x);
            EXPECT_EQ(s.underFire, 75.0f);
            // A blood drop thrown the way the bullet travelled; at a fixed speed from a body
            // lying down.
            const Particle& blood = effects.particles.back();
            EXPECT_EQ(blood.image, effect_image::kBlood);
            EXPECT_EQ(blood.x, s.x);
            float direction = c.dx + (c.vertical ? 0.0f : 10.0f) < 0 ? 1.0f : -1.0f;
            if (c.posture == Lying) {
                EXPECT_EQ(blood.vx, 0.5f * direction);
                EXPECT_EQ(blood.vy, -0.5f);
            } else {
                EXPECT_GE(blood.vx * direction, 0.5f);
                EXPECT_LE(blood.vx * direction, 1.4f + 1e-6f);
                EXPECT_LE(blood.vy, -0.5f);
            }
            effects.clearParticles();
        }
    }
}

// A wound's blood drop draws its horizontal spread, its vertical spread and its life, in that
// order. From a body lying more than halfway down a bullet's drop flies at a fixed speed, yet both
// spreads are still drawn, so its life is the third draw and every later draw stays in step.
TEST_F(ProjectilesFixture, BloodDropDrawsSpreadsThenLifeAlsoWhenTheSpreadIsFixed) {
    struct Case {
        const char* name;
        bool lying;
        bool fragment;
        bool fixedSpeed;
    };
    const Case cases[] = {
        {"bullet, standing", false, false, false},
        {"bullet, lying", true, false, true},
        {"fragment, lying", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        allied.soldiers.clear();
        axis.bullets.clear();
        axis.shrapnel.clear();
        effects.clearParticles();
        Soldier& s = grounded(allied, 1000, Assault);
        if (c.lying) {
            s.proneAngle = 90;
            s.proneProgress = 90;
            for (int i = 0; i < 3; ++i) {
                s.proneBodyX[i] = 1000.0f + 9.0f * static_cast<float>(i - 1);
                s.proneBodyY[i] = -101.0f;
            }
        }
        // Travelling left into his middle square (or his upright box).
        const float y = c.lying ? -101.0f : -110.0f;
        if (c.fragment) {
            Shrapnel& f = axis.addShrapnel(1010, y, 0, 0);
            f.previousX = 1010;
            f.x = 1000;
        } else {
            placeBullet(axis, 1010, y, 1000, y);
        }

        // Seeds whose two spreads differ from each other and from 0, so a swap or a skip shows.
        for (unsigned seed : {1u, 3u}) {
            SCOPED_TRACE(seed);
            std::srand(seed);
            const int first = std::rand(), second = std::rand(), third = std::rand(), fourth = std::rand();
            ASSERT_NE(first % 10, 0);
            ASSERT_NE(second % 10, 0);
            ASSERT_NE(first % 10, second % 10);
            s.health = 3;
            std::srand(seed);
            allied.applyHits(axis, s, effects, 1, nullptr);
            ASSERT_EQ(effects.particles.size(), 1u);
            const Particle& blood = effects.particles.back();
            const float spreadX = c.fixedSpeed ? 0.0f : static_cast<float>(first % 10) / 10.0f;
            const float spreadY = c.fixedSpeed ? 0.0f : static_cast<float>(second % 10) / 10.0f;
            EXPECT_EQ(blood.vx, -(0.5f + spreadX));
            EXPECT_EQ(blood.vy, -0.5f - spreadY);
            EXPECT_EQ(blood.life, 500.0f + static_cast<float>(third % 100));
            EXPECT_EQ(std::rand(), fourth) << "the hit makes exactly three draws";
            effects.clearParticles();
        }
    }
}

TEST_F(ProjectilesFixture, HitsAreSampledAlongTheMoveAndWoundOncePerObject) {
    Soldier& s = grounded(allied, 1000, Assault);
    // A recon bullet moved 15 px in one time unit, through the body: samples at 1010, 1005, 1000.
    Bullet& fast = placeBullet(axis, 995, -110, 1010, -110, true);
    allied.applyHits(axis, s, effects, 1, nullptr);
    EXPECT_TRUE(fast.spent);
    EXPECT_EQ(s.health, 2);
    // Spent objects are still tested: the same bullet, now on his x, wounds a second soldier
    // standing there.
    Soldier& other = grounded(allied, 1000, Support);
    allied.applyHits(axis, other, effects, 1, nullptr);
    EXPECT_EQ(other.health, 2);

    // Fragments: one sample per 6 px actually travelled, from either army.
    axis.bullets.clear();
    Soldier& target = grounded(allied, 1500, Recon);
    allied.addShrapnel(1480, -110, 0, 0).x = 1520;  // own fragment crossing 40 px
    axis.addShrapnel(1520, -112, 0, 0).x = 1480;    // enemy fragment
    allied.bullets.emplace_back(Bullet{.x = 1500, .y = -110, .previousX = 1490, .previousY = -110});
    for (Shrapnel& f : allied.shrapnel)
        f.previousX = 1480;
    for (Shrapnel& f : axis.shrapnel)
        f.previousX = 1520;
    allied.applyHits(axis, target, effects, 1, nullptr);
    EXPECT_EQ(target.health, 1);  // both fragments, not his own side's bullet
    EXPECT_TRUE(allied.shrapnel.front().spent);
    EXPECT_TRUE(axis.shrapnel.front().spent);
    EXPECT_FALSE(allied.bullets.front().spent);
}

TEST_F(ProjectilesFixture, EnemyBulletsCrossingNearThePlayerWhiz) {
    struct Case {
        const char* name;
        float soldierY;
        float prevX, x, y;
        bool isPlayer;
        bool whiz;
        int health;
    };
    const Case cases[] = {
        {"over his head, left to right", -100, 990, 1010, -150, true, true, 3},
        {"right to left", -100, 1010, 990, -150, true, true, 3},
        {"ending on his x", -100, 990, 1000, -150, true, true, 3},
        {"starting on his x", -100, 1000, 1010, -150, true, false, 3},
        {"too high", -100, 990, 1010, -181, true, false, 3},
        {"not crossing", -100, 980, 995, -150, true, false, 3},
        {"not the player", -100, 990, 1010, -150, false, false, 3},
        {"his y truncated", -100.9f, 990, 1010, -180, true, false, 3},
        {"hitting him", -100, 990, 1003, -110, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        allied.soldiers.clear();
        axis.bullets.clear();
        out.log->plays.clear();
        Soldier& s = grounded(allied, 1000, Assault, c.soldierY);
        placeBullet(axis, c.prevX, c.y, c.x, c.y);
        allied.applyHits(axis, s, effects, 1, c.isPlayer ? &s : nullptr);
        EXPECT_EQ(s.health, c.health);
        if (!c.whiz) {
            EXPECT_TRUE(out.log->plays.empty());
            continue;
        }
        ASSERT_EQ(out.log->plays.size(), 1u);
        EXPECT_TRUE(out.log->plays[0].sound.starts_with("sfx/bulletwhiz")) << out.log->plays[0].sound;
        // Not placed: it sounds from the listener's own point.
        EXPECT_EQ(out.log->plays[0].position.x, out.listener.x);
        EXPECT_EQ(out.log->plays[0].position.z, out.listener.z);
    }
}

struct DrawFixture : ProjectilesFixture {
    platform::testing::RecordingDevice device;
    render::Sprite bulletImage, bombImage, shrapnelImage;
    int camX = 100, camY = -400;

    DrawFixture() {
        device.imageSizes["bullet"] = {8, 2};
        device.imageSizes["bomb"] = {6, 6};
        device.imageSizes["shrapnel"] = {4, 4};
        for (auto [sprite, name] : {std::pair{&bulletImage, "bullet"}, std::pair{&bombImage, "bomb"},
                                    std::pair{&shrapnelImage, "shrapnel"}}) {
            sprite->setDevice(&device);
            EXPECT_TRUE(sprite->load(name, 0));
        }
        allied.setProjectileImages(&bulletImage, &bombImage, &shrapnelImage);
        allied.viewWidth = 640;
        allied.viewHeight = 480;
        device.setBlend(platform::BlendFactor::SrcAlpha, platform::BlendFactor::InvSrcAlpha);
    }

    static std::pair<float, float> centre(const platform::testing::DrawCall& d) {
        float x = 0, y = 0;
        for (const auto& v : d.vertices) {
            x += v.x / static_cast<float>(d.vertices.size());
            y += v.y / static_cast<float>(d.vertices.size());
        }
        return {x, y};
    }
};

TEST_F(DrawFixture, BulletsDrawAdditivelyInTheEnlargedViewAndLeaveWithTheirHitSound) {
    placeBullet(allied, 0, 0, 300, -300).heading = 30;
    placeBullet(allied, 0, 0, camX - 17.0f, -300);  // beyond the 16 px margin
    placeBullet(allied, 0, 0, camX - 15.0f, -300);
    placeBullet(allied, 0, 0, 400, -200).spent = true;
    allied.drawBullets(camX, camY);

    ASSERT_EQ(device.draws.size(), 3u);
    for (const auto& d : device.draws) {
        EXPECT_EQ(d.state.src, platform::BlendFactor::One);
        EXPECT_EQ(d.state.dst, platform::BlendFactor::One);
        EXPECT_EQ(d.vertices[0].colour, 0xFFFFFF00u);
    }
    auto [cx, cy] = centre(device.draws[0]);
    EXPECT_NEAR(cx, 200.0f, 1e-3f);
    EXPECT_NEAR(cy, 100.0f, 1e-3f);
    EXPECT_NE(device.draws[0].vertices[0].y, device.draws[0].vertices[1].y);  // turned by the heading
    EXPECT_EQ(device.current.src, platform::BlendFactor::SrcAlpha);
    EXPECT_EQ(device.current.dst, platform::BlendFactor::InvSrcAlpha);

    EXPECT_EQ(allied.bullets.size(), 3u);
    ASSERT_EQ(played(), std::vector<std::string>{"sfx/bullethit.wav"});
    EXPECT_EQ(out.log->plays[0].position.x, 400.0f);
    EXPECT_EQ(out.log->plays[0].position.z, -200.0f);
}

TEST_F(DrawFixture, BombsAndFragmentsDrawTintedAndSpentOnesGoSilentlyOrWithTheirBurst) {
    placeBomb(allied, 300, -300, 0, 0, 3, Grenade);
    placeBomb(allied, 900, -300, 0, 0, 3, Grenade);  // off screen
    allied.drawBombs(camX, camY);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].vertices[0].colour, 0xFFFFFFF0u);
    auto [bx, by] = centre(device.draws[0]);
    EXPECT_NEAR(bx, 200.0f, 1e-3f);
    EXPECT_NEAR(by, 100.0f, 1e-3f);
    EXPECT_EQ(allied.bombs.size(), 2u);

    device.draws.clear();
    allied.addShrapnel(300, -300, 0, 0).spin = 45;
    allied.addShrapnel(310, -300, 0, 0).spent = true;
    allied.drawShrapnel(camX, camY);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(allied.shrapnel.size(), 1u);
    EXPECT_TRUE(out.log->plays.empty());
}

}  // namespace
}  // namespace battle
