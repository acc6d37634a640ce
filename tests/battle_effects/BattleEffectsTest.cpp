/*
 * Tests BattleEffects, which keeps particles, smoke puffs and explosions, advances each kind in
 * update calls and draws each kind in its own pass. Updates only flag records dead; the matching
 * draw pass removes them, even off screen, keeping survivors in order, and the explosion pass also
 * turns each finished fall animation into blood particles. The fixture loads every sprite into a
 * recording device with even sizes, sets a 640 by 480 view, and starts with alpha blending and
 * linear filtering, which each pass is expected to leave in place. Tests read recorded draw calls
 * and the public record lists, and compare isInSmoke with a brute-force walk over all puffs.
 */
#include "battle/BattleEffects.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/RecordingDevice.h"
#include "render/Sprite.h"

namespace battle {
namespace {

using platform::BlendFactor;
using platform::Filter;
using platform::Primitive;
using platform::testing::DrawCall;

// Fall animations use soldier images 18 through 26, so the array must hold at least 27.
constexpr int kSoldierImages = 36;

struct EffectsFixture : ::testing::Test {
    platform::testing::RecordingDevice device;
    std::array<render::Sprite, kEffectImageCount> effectImages;
    std::array<render::Sprite, kExplosionImageCount> explosionImages;
    std::array<render::Sprite, kSoldierImages> soldierImages;
    BattleEffects effects;
    int camX = 10, camY = -300;

    EffectsFixture() {
        // Even sizes, so centred quads read back exactly.
        const std::array<std::pair<int, int>, kEffectImageCount> effectSizes{
            {{4, 4}, {6, 6}, {32, 24}, {64, 64}}};
        for (int i = 0; i < kEffectImageCount; ++i)
            load(effectImages[i], "effect" + std::to_string(i), effectSizes[i]);
        for (int i = 0; i < kExplosionImageCount; ++i)
            load(explosionImages[i], "exp" + std::to_string(i + 1), {48, 48});
        for (int i = 0; i < kSoldierImages; ++i)
            load(soldierImages[i], "soldier" + std::to_string(i), {32, 40});
        effects.setEffectImages(effectImages);
        effects.setExplosionImages(explosionImages);
        effects.viewWidth = 640;
        effects.viewHeight = 480;
        // Stored as an int; the canopy test switches it to Point.
        effects.textureFilter = static_cast<int>(Filter::Linear);
        // The state every frame starts with.
        device.setBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        device.setFilter(Filter::Linear, Filter::Linear);
    }

    void load(render::Sprite& sprite, const std::string& path, std::pair<int, int> size) {
        device.imageSizes[path] = size;
        sprite.setDevice(&device);
        EXPECT_TRUE(sprite.load(path, 0));
    }

    // Which image of a group a draw call used, or -1.
    template <std::size_t N>
    static int imageOf(const DrawCall& call, const std::array<render::Sprite, N>& images) {
        for (std::size_t i = 0; i < N; ++i)
            if (images[i].texture() == call.state.texture)
                return static_cast<int>(i);
        return -1;
    }

    // Calls one of the three draw passes through a member pointer with the fixture camera, and
    // returns a copy of only that pass's calls.
    std::vector<DrawCall> drawn(void (BattleEffects::*draw)(platform::DrawDevice&, int, int)) {
        device.clearLog();
        (effects.*draw)(device, camX, camY);
        return device.draws;
    }
};

TEST_F(EffectsFixture, ParticleAndSmokeUpdatesMoveWithTheOldVelocityAndDieAtZeroLife) {
    // Arguments run x, y, vx, vy, gravity, life, fade, image, then colour. After an update of 2:
    // life 100 - 10 * 2 = 80, x 5 + 1.5 * 2 = 8, y 7 - 2 * 2 = 3, and only then vy -2 + 0.25 * 2 =
    // -1.5.
    effects.addParticle(5, 7, 1.5f, -2, 0.25f, 100, 10, effect_image::kDirt, 1, 2, 3);
    // Life 20 fading 10 per unit reaches exactly 0 after 2 units and dies; the next one's 20.5
    // keeps 0.5 and survives.
    effects.addParticle(0, 0, 0, 0, 0, 20, 10, effect_image::kBlood, 255, 255, 255);
    effects.addParticle(0, 0, 0, 0, 0, 20.5f, 10, effect_image::kBlood, 255, 255, 255);
    effects.updateParticles(2);
    const Particle& p = effects.particles[0];
    const Particle& spent = effects.particles[1];
    const Particle& nearly = effects.particles[2];
    EXPECT_FLOAT_EQ(p.life, 80);
    EXPECT_FLOAT_EQ(p.x, 8);
    EXPECT_FLOAT_EQ(p.y, 3);  // moved by the velocity before gravity changed it
    EXPECT_FLOAT_EQ(p.vy, -1.5f);
    EXPECT_FALSE(p.dead);
    EXPECT_TRUE(spent.dead);
    EXPECT_FALSE(nearly.dead);

    // Arguments run x, y, vx, vy, life, fade, growth, size: after 2 units life is 30 - 6 = 24,
    // position (6, 5) and size 1 + 0.01 * 2 = 1.02.
    effects.addSmokePuff(5, 7, 0.5f, -1, 30, 3, 0.01f, 1);
    effects.addSmokePuff(0, 0, 0, 0, 6, 3, 0, 1);
    effects.updateSmoke(2);
    const SmokePuff& s = effects.smoke()[0];
    const SmokePuff& gone = effects.smoke()[1];
    EXPECT_FLOAT_EQ(s.life, 24);
    EXPECT_FLOAT_EQ(s.x, 6);
    EXPECT_FLOAT_EQ(s.y, 5);
    EXPECT_FLOAT_EQ(s.size, 1.02f);
    // A new puff's red starts at 255.
    EXPECT_EQ(s.red, 255);
    EXPECT_FALSE(s.dead);
    EXPECT_TRUE(gone.dead);
}

// The frame shown counts whole units strictly passed: 1.0 gives 0, 2.0 gives 1, 10.5 gives 10,
// 25.0 gives 24. A plain explosion dies once past frame 10, a fall animation once past frame 8.
TEST_F(EffectsFixture, ExplosionFramesAdvanceOnePerTimeUnitAndDieOnceTheyPassTheirLastFrame) {
    struct Case {
        bool fall;
        std::vector<float> steps;
        int frame;
        bool dead;
    };
    const Case cases[] = {
        {false, {1.0f}, 0, false},  // exactly one unit is not yet past the frame
        {false, {1.0f, 1.0f}, 1, false},
        {false, {10.5f}, 10, false},  // the last explosion frame
        {false, {11.5f}, 11, true},
        {false, {25.0f}, 24, true},  // a long frame skips frames and dies at once
        {true, {8.5f}, 8, false},    // the last fall frame
        {true, {9.5f}, 9, true},
    };
    for (const Case& c : cases) {
        effects.clearExplosions();
        // A soldier image pointer makes a fall animation and null a plain explosion; the last flag
        // mirrors a fall, as the fall test shows.
        Explosion& e = effects.addExplosion(100, -100, c.fall ? soldierImages.data() : nullptr, false);
        for (float dt : c.steps)
            effects.updateExplosions(dt);
        EXPECT_EQ(e.frame, c.frame) << "fall " << c.fall << " steps " << c.steps.size();
        EXPECT_EQ(e.dead, c.dead) << "fall " << c.fall << " frame " << c.frame;
    }
}

TEST_F(EffectsFixture, DrawsSweepDeadRecordsEvenOffScreenAndKeepTheRestInOrder) {
    // Moving the view far away shows the sweep happens whether or not anything is drawn.
    camX = 100000;  // nothing is on screen
    for (int i = 0; i < 3; ++i) {
        // The middle particle and puff get life 5 with fade 10, so one update kills them; the
        // others live on.
        effects.addParticle(static_cast<float>(i), 0, 0, 0, 0, i == 1 ? 5.0f : 50.0f, 10, effect_image::kDirt,
                            255, 255, 255);
        effects.addSmokePuff(static_cast<float>(i), 0, 0, 0, i == 1 ? 5.0f : 50.0f, 10, 0, 1);
        effects.addExplosion(static_cast<float>(i), 0, nullptr, false);
    }
    // Already on frame 11, the first explosion dies with the 0.5 update.
    effects.explosions.front().frame = 11;
    effects.updateParticles(1);
    effects.updateSmoke(1);
    effects.updateExplosions(0.5f);
    // Updates only flag: the records stay until their draw.
    ASSERT_EQ(effects.particles.size(), 3u);
    ASSERT_EQ(effects.smoke().size(), 3u);
    ASSERT_EQ(effects.explosions.size(), 3u);

    EXPECT_TRUE(drawn(&BattleEffects::drawParticles).empty());
    EXPECT_TRUE(drawn(&BattleEffects::drawSmoke).empty());
    EXPECT_TRUE(drawn(&BattleEffects::drawExplosions).empty());
    ASSERT_EQ(effects.particles.size(), 2u);
    EXPECT_EQ(effects.particles.front().x, 0);
    EXPECT_EQ(effects.particles.back().x, 2);
    ASSERT_EQ(effects.smoke().size(), 2u);
    EXPECT_EQ(effects.smoke().front().x, 0);
    EXPECT_EQ(effects.smoke().back().x, 2);
    ASSERT_EQ(effects.explosions.size(), 2u);
    // The dead front explosion is gone, so the one at x 1 leads.
    EXPECT_EQ(effects.explosions.front().x, 1);
    EXPECT_EQ(effects.particles.size(), 2u);  // an explosion's end leaves no blood
}

TEST_F(EffectsFixture, ParticlesAndExplosionsOnTheViewEdgeAreNotDrawn) {
    struct Case {
        float x, y;
        bool drawn;
    };
    // The view's edges in world coordinates.
    const float l = static_cast<float>(camX), t = static_cast<float>(camY);
    const float r = l + 640, b = t + 480;
    // Only the anchor point is tested, strictly inside: exactly on any edge is culled, 0.5 px
    // inside is drawn.
    const Case cases[] = {
        {l, t + 10, false}, {l + 0.5f, t + 10, true}, {r, t + 10, false}, {r - 0.5f, t + 10, true},
        {l + 10, t, false}, {l + 10, t + 0.5f, true}, {l + 10, b, false}, {l + 10, b - 0.5f, true},
    };
    for (const Case& c : cases) {
        effects.clearParticles();
        effects.clearExplosions();
        effects.addParticle(c.x, c.y, 0, 0, 0, 100, 1, effect_image::kBlood, 255, 255, 255);
        effects.addExplosion(c.x, c.y, nullptr, false);
        // A plain explosion and a fall animation at the same point, so a visible point yields two
        // draws.
        effects.addExplosion(c.x, c.y, soldierImages.data(), false);
        const std::size_t expected = c.drawn ? 1 : 0;
        EXPECT_EQ(drawn(&BattleEffects::drawParticles).size(), expected) << c.x << "," << c.y;
        EXPECT_EQ(drawn(&BattleEffects::drawExplosions).size(), 2 * expected) << c.x << "," << c.y;
    }
}

TEST_F(EffectsFixture, SmokeIsDrawnOnlyWhenItsSquareOverlapsTheView) {
    struct Case {
        float x, y;
        bool drawn;
    };
    // Size 1: the square reaches 16 px each way.
    const float l = static_cast<float>(camX), t = static_cast<float>(camY);
    const float r = l + 640, b = t + 480;
    // The puff's square of half side 16 * size must overlap the view strictly: a centre 16 px
    // outside is culled, 15.5 px outside still draws.
    const Case cases[] = {
        {l - 16, t + 50, false},   {l - 15.5f, t + 50, true}, {r + 16, t + 50, false},
        {r + 15.5f, t + 50, true}, {l + 50, t - 16, false},   {l + 50, t - 15.5f, true},
        {l + 50, b + 16, false},   {l + 50, b + 15.5f, true},
    };
    for (const Case& c : cases) {
        effects.clearSmoke();
        effects.addSmokePuff(c.x, c.y, 0, 0, 100, 1, 0, 1);
        EXPECT_EQ(drawn(&BattleEffects::drawSmoke).size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
    }
}

TEST_F(EffectsFixture, AnExplosionShowsFramesOneToElevenAdditivelyAndNeverTheLast) {
    effects.addExplosion(210, -150, nullptr, false);
    std::vector<int> shown;
    // The guard ends the loop should the explosion never be swept.
    for (int guard = 0; guard < 100 && !effects.explosions.empty(); ++guard) {
        for (const DrawCall& call : drawn(&BattleEffects::drawExplosions)) {
            EXPECT_EQ(call.state.src, BlendFactor::One);
            EXPECT_EQ(call.state.dst, BlendFactor::One);
            EXPECT_EQ(call.vertices[0].colour, 0xFFFFFFFFu);
            // Centred on the explosion: corner 0 is half the 48 px frame up and left.
            EXPECT_FLOAT_EQ(call.vertices[0].x, 210 - camX - 24);
            EXPECT_FLOAT_EQ(call.vertices[0].y, -150 - camY - 24);
            int image = imageOf(call, explosionImages);
            // Steps of 0.7 can show a frame twice in a row, so only changes are recorded.
            if (shown.empty() || shown.back() != image)
                shown.push_back(image);
        }
        // After its additive draws the pass restores the starting alpha blend.
        EXPECT_EQ(device.current.src, BlendFactor::SrcAlpha);
        EXPECT_EQ(device.current.dst, BlendFactor::InvSrcAlpha);
        effects.updateExplosions(0.7f);
    }
    // Eleven frames, images 0 to 10.
    const std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(shown, expected);
}

TEST_F(EffectsFixture, AFallAnimationPlaysTheFallImagesAtItsAnchorsAndEndsInBlood) {
    effects.addExplosion(200, -100, soldierImages.data(), false);
    effects.addExplosion(300, -100, soldierImages.data(), true);
    for (int frame = 0; frame <= 8; ++frame) {
        std::vector<DrawCall> calls = drawn(&BattleEffects::drawExplosions);
        ASSERT_EQ(calls.size(), 2u);
        for (const DrawCall& call : calls) {
            // Frame n of a fall shows soldier image 18 + n.
            EXPECT_EQ(imageOf(call, soldierImages), 18 + frame);
            EXPECT_EQ(call.state.src, BlendFactor::SrcAlpha);  // not additive
        }
        // Top-left corners, drawn uncentred: 11 px left of the feet, or 21 when mirrored.
        EXPECT_FLOAT_EQ(calls[0].vertices[0].x, 200 - camX - 11);
        // 30 px above the feet.
        EXPECT_FLOAT_EQ(calls[0].vertices[0].y, -100 - camY - 30);
        EXPECT_EQ(calls[0].vertices[0].u, 0.0f);
        EXPECT_FLOAT_EQ(calls[1].vertices[0].x, 300 - camX - 21);
        EXPECT_EQ(calls[1].vertices[0].u, 1.0f);
        // Steps of 1.01 pass exactly one more whole unit each time, so after k updates frame k is
        // shown; the ninth update passes frame 8 and kills both.
        effects.updateExplosions(1.01f);
    }
    ASSERT_EQ(effects.explosions.size(), 2u);
    ASSERT_TRUE(effects.explosions.front().dead);

    // An older particle with fade 0 stays alive and shows that blood is appended after it.
    effects.addParticle(0, 0, 0, 0, 0, 1, 0, effect_image::kDirt, 255, 255, 255);
    // Reseeding replays the same sequence, so draws holds the values the pass will consume: three
    // per blood particle, four particles per fall, eight in all.
    std::srand(4242);
    std::vector<int> draws;
    for (int i = 0; i < 24; ++i)
        draws.push_back(std::rand());
    std::srand(4242);
    drawn(&BattleEffects::drawExplosions);
    EXPECT_TRUE(effects.explosions.empty());
    ASSERT_EQ(effects.particles.size(), 9u);
    auto it = std::next(effects.particles.begin());  // appended after what was there
    for (int i = 0; i < 8; ++i, ++it) {
        const float footX = i < 4 ? 200.0f : 300.0f;
        const Particle& p = *it;
        // r % 10 spreads x from 5 px left of the foot to 4 px right; y is 2 px above the foot at
        // -102.
        EXPECT_FLOAT_EQ(p.x, footX - 5 + draws[3 * i] % 10) << i;
        EXPECT_FLOAT_EQ(p.y, -102) << i;
        // r % 3 - 1.5 gives vx of -1.5, -0.5 or 0.5.
        EXPECT_FLOAT_EQ(p.vx, static_cast<float>(draws[3 * i + 1] % 3 - 1.5)) << i;
        EXPECT_FLOAT_EQ(p.vy, -0.5f);
        EXPECT_FLOAT_EQ(p.gravity, 0.1f);
        // Life 500 to 599, fading 30 per unit, in white.
        EXPECT_FLOAT_EQ(p.life, static_cast<float>(500 + draws[3 * i + 2] % 100)) << i;
        EXPECT_FLOAT_EQ(p.fade, 30);
        EXPECT_EQ(p.image, effect_image::kBlood);
        EXPECT_EQ(p.red + p.green + p.blue, 3 * 255);
    }
}

TEST_F(EffectsFixture, OnlyThickSmokeHidesAPointStrictlyInsideItsSquare) {
    struct Case {
        float life, x, y;
        bool hidden;
    };
    // A puff of size 0.5 at (100, -50): it covers 8 px each way.
    const Case cases[] = {
        {121, 100, -50, true}, {120, 100, -50, false}, {120.5f, 107.5f, -57.5f, true}, {300, 108, -50, false},
        {300, 92, -50, false}, {300, 100, -42, false}, {300, 100, -58, false},
    };
    // A puff hides only when its life is above 120 and the point is strictly inside: life 120
    // fails, a point 7.5 px off on both axes hides, 8 px off on one axis does not.
    for (const Case& c : cases) {
        effects.clearSmoke();
        // Thick at life 300 with size 5, so 80 px each way, yet around the origin it reaches none
        // of the test points, all at x 92 or more.
        effects.addSmokePuff(0, 0, 0, 0, 300, 0, 0, 5);  // thick, but far off
        effects.addSmokePuff(100, -50, 0, 0, c.life, 1, 0, 0.5f);
        EXPECT_EQ(effects.isInSmoke(c.x, c.y), c.hidden) << c.life << " " << c.x << "," << c.y;
    }
    effects.clearSmoke();
    // With no puffs nothing is hidden.
    EXPECT_FALSE(effects.isInSmoke(0, 0));
}

// The smoke test looks only at the puffs that may be thick; walking every puff must agree with it
// for any point, whatever happened to the puffs since: updates that thin them out or kill them,
// sweeps that move the survivors, adds, and a caller thickening a puff it just added.
TEST_F(EffectsFixture, TheSmokeTestAgreesWithAWalkOverEveryPuff) {
    // A fixed seed makes the random puffs and points repeat on every run.
    std::srand(11);
    // Reference answer: thick means life above 120, inside means strictly within 16 * size on both
    // axes.
    auto walk = [&](float x, float y) {
        for (const SmokePuff& s : effects.smoke()) {
            const float reach = 16.0f * s.size;
            if (s.life > 120.0f && std::fabs(x - s.x) < reach && std::fabs(y - s.y) < reach)
                return true;
        }
        return false;
    };
    auto addPuffs = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(std::rand() % 2000),
                        y = -static_cast<float>(std::rand() % 600);
            const float life = static_cast<float>(std::rand() % 260);
            // Some fade backwards, so a thin puff can grow thick again.
            const float fade = static_cast<float>(std::rand() % 40) / 8.0f - 0.5f;
            const float size = static_cast<float>(std::rand() % 30) / 10.0f;
            SmokePuff& puff = effects.addSmokePuff(x, y, 0.5f, -0.25f, life, fade, 0.01f, size);
            // One puff in ten is made thick after adding it, through the returned reference.
            if (std::rand() % 10 == 0)
                puff.life = 200.0f;
        }
    };
    int hidden = 0, asked = 0;
    auto compare = [&](const char* stage) {
        for (int i = 0; i < 500; ++i) {
            float x = static_cast<float>(std::rand() % 2100) - 50.0f;
            float y = -static_cast<float>(std::rand() % 700) + 50.0f;
            // Also exactly on and just inside the edge of a puff's square.
            if (i % 3 == 0 && !effects.smoke().empty()) {
                const SmokePuff& s =
                    effects.smoke()[static_cast<std::size_t>(std::rand()) % effects.smoke().size()];
                const float reach = 16.0f * s.size;
                x = s.x + (i % 2 ? reach : std::nextafter(reach, 0.0f));
                y = s.y - std::nextafter(reach, 0.0f);
            }
            const bool expected = walk(x, y);
            ASSERT_EQ(effects.isInSmoke(x, y), expected) << stage << ' ' << x << ',' << y;
            hidden += expected ? 1 : 0;
            ++asked;
        }
    };
    addPuffs(300);
    compare("added: ");
    for (int frame = 0; frame < 60; ++frame) {
        // Steps of 1, 2 or 3 units.
        effects.updateSmoke(1.0f + static_cast<float>(frame % 3));
        compare("updated: ");
        if (frame % 4 == 0) {
            // A draw pass sweeps dead puffs and moves the survivors.
            drawn(&BattleEffects::drawSmoke);
            compare("swept: ");
        }
        addPuffs(frame % 5);
        compare("topped up: ");
    }
    // Both answers come up often.
    EXPECT_GT(hidden, asked / 10);
    EXPECT_LT(hidden, asked - asked / 10);
}

TEST_F(EffectsFixture, ParticlesAreTintedByLifeAndOnlyTheCanopyIsSmoothed) {
    device.setTexture(effectImages[3].texture());
    device.setFilter(Filter::Linear, Filter::Linear);
    // Even with no particles the pass leaves no texture bound and the filter at Linear.
    EXPECT_TRUE(drawn(&BattleEffects::drawParticles).empty());
    EXPECT_EQ(device.current.texture, nullptr);
    EXPECT_EQ(device.current.magFilter, Filter::Linear);

    effects.addParticle(100, -100, 0, 0, 0, 300, 30, effect_image::kDirt, 100, 130, 60);
    effects.addParticle(120.5f, -90, 0, 0, 0, 100.7f, 30, effect_image::kParachute, 255, 255, 255);
    effects.addParticle(140, -80, 0, 0, 0, 0.5f, 30, effect_image::kBlood, 255, 255, 255);
    std::vector<DrawCall> calls = drawn(&BattleEffects::drawParticles);
    ASSERT_EQ(calls.size(), 3u);
    // kDirt, kParachute and kBlood read back as images 0, 2 and 1.
    const int images[] = {0, 2, 1};
    // Alpha is life truncated and capped at 255 above the colour bytes: life 300 gives 255, 100.7
    // gives 100 (0x64), 0.5 gives 0.
    const std::uint32_t colours[] = {0xFF64823Cu, 0x64FFFFFFu, 0x00FFFFFFu};
    // Only the parachute canopy takes the configured Linear filter; the others are point-filtered.
    const Filter filters[] = {Filter::Point, Filter::Linear, Filter::Point};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(imageOf(calls[i], effectImages), images[i]);
        EXPECT_EQ(calls[i].vertices[2].colour, colours[i]) << i;
        EXPECT_EQ(calls[i].state.magFilter, filters[i]) << i;
        EXPECT_EQ(calls[i].state.minFilter, filters[i]) << i;
    }
    // Centred: the canopy's 32 x 24 quad around its screen position.
    EXPECT_FLOAT_EQ(calls[1].vertices[0].x, 120.5f - camX - 16);
    EXPECT_FLOAT_EQ(calls[1].vertices[0].y, -90 - camY - 12);
    // Linear is restored after the pass.
    EXPECT_EQ(device.current.magFilter, Filter::Linear);
    EXPECT_EQ(device.current.minFilter, Filter::Linear);

    // With point filtering configured the canopy is point-filtered too.
    effects.textureFilter = static_cast<int>(Filter::Point);
    calls = drawn(&BattleEffects::drawParticles);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].state.magFilter, Filter::Point);
    EXPECT_EQ(device.current.magFilter, Filter::Point);
}

TEST_F(EffectsFixture, APuffIsOneFractionalQuadWithTheSmokeTexture) {
    // Size 0.5 gives half side 8 around the screen centre (100.25, 99.5), so the corners run 92.25
    // to 108.25 across and 91.5 to 107.5 down.
    SmokePuff& puff = effects.addSmokePuff(110.25f, -200.5f, 0, 0, 200.9f, 1, 0, 0.5f);
    puff.red = 255, puff.green = 200, puff.blue = 200;
    effects.addSmokePuff(300, -100, 0, 0, 400, 1, 0, 1);
    std::vector<DrawCall> calls = drawn(&BattleEffects::drawSmoke);
    ASSERT_EQ(calls.size(), 2u);
    const DrawCall& call = calls[0];
    // Two triangles as a fan over the four corners, clockwise from top-left.
    EXPECT_EQ(call.type, Primitive::TriangleFan);
    EXPECT_EQ(call.primitives, 2);
    EXPECT_EQ(call.state.texture, effectImages[3].texture());
    const float corners[4][4] = {
        {92.25f, 91.5f, 0, 0}, {108.25f, 91.5f, 1, 0}, {108.25f, 107.5f, 1, 1}, {92.25f, 107.5f, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        const platform::Vertex& v = call.vertices[i];
        EXPECT_FLOAT_EQ(v.x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, corners[i][1]) << i;
        EXPECT_EQ(v.u, corners[i][2]) << i;
        EXPECT_EQ(v.v, corners[i][3]) << i;
        EXPECT_EQ(v.z, 0.5f);
        EXPECT_EQ(v.rhw, 1.0f);
        // Alpha 200 from life 200.9 truncated, over red 255, green 200, blue 200.
        EXPECT_EQ(v.colour, 0xC8FFC8C8u) << i;
    }
    EXPECT_EQ(calls[1].vertices[0].colour, 0xFFFFFFFFu);  // opacity capped at 255
}

}  // namespace
}  // namespace battle
