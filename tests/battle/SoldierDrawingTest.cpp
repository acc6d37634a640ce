/*
 * Checks how Army::drawSoldiers turns each soldier into sprite draws by running it on a recording
 * device and reading every recorded quad back into the image used, its centre, top-left corner,
 * rotation, mirroring, colour, blend and filter. The fixture gives each soldier image a known even
 * size, with image 0 fixing the body anchor, and puts the camera at (10, -300). Each test builds
 * one pose through soldier(), calls draw(), and compares the decoded draws in order. Head, weapon
 * and prone-head positions come out whole-pixel, while the body and the health marker keep the
 * fractional part of the soldier's position.
 */
#include "battle/SoldierImages.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "battle/Army.h"
#include "platform/testing/RecordingDevice.h"
#include "render/Sprite.h"

namespace battle {
namespace {

namespace img = soldier_image;
using platform::testing::DrawCall;

// One recorded sprite draw, read back into what the soldier draw asked for.
struct Seen {
    // Stays -1 when the call's texture belongs to none of the soldier images.
    int image = -1;
    float centreX = 0, centreY = 0;  // centred draws
    float left = 0, top = 0;         // corner 0 before rotation matters only unrotated
    float angle = 0;                 // degrees, clockwise
    // True when vertex 0 carries u = 1, so the texture runs right to left.
    bool mirrored = false;
    std::uint32_t colour = 0;
    bool additive = false;
    platform::Filter filter = platform::Filter::Point;
};

struct DrawFixture : ::testing::Test {
    platform::testing::RecordingDevice device;
    std::array<render::Sprite, kSoldierImageCount> images;
    Army army;
    // Screen position is world minus camera, so a soldier at x 100.75 lands at 90.75 and one at y
    // -120.5 at 179.5.
    int camX = 10, camY = -300;

    DrawFixture() {
        for (int i = 0; i < kSoldierImageCount; ++i) {
            std::string path = "soldier" + std::to_string(i);
            // Image 0 sets the body anchor: half width 16, height - 2 = 38. Sizes are even so
            // centres read back exactly.
            device.imageSizes[path] =
                i == 0 ? std::make_pair(32, 40) : std::make_pair(12 + 2 * (i % 5), 10 + 2 * (i % 3));
            images[i].setDevice(&device);
            EXPECT_TRUE(images[i].load(path, 0));
        }
        // The army needs the images before its first draw, and draw() matches textures against
        // this same array.
        army.setSoldierImages(images);
        army.viewWidth = 640;
        army.viewHeight = 480;
        army.teamColour = 0xFF00FF00u;
        army.textureFilter = 2;
    }

    // Makes a standing soldier: walk frame 8 gives the standing image (frame 7 gives the stopping
    // one), and parachuting is cleared so the ground pose is drawn. aim is in degrees.
    Soldier& soldier(float x, float y, float aim, int cls = Assault) {
        Soldier& s = army.addSoldier(x, y);
        applyClass(s, cls);
        s.parachuting = false;
        s.walkFrame = 8;
        s.aimAngle = aim;
        return s;
    }

    std::vector<Seen> draw() {
        // Clearing first leaves only this draw's calls in the log, and the null player means no
        // soldier is asked about.
        device.clearLog();
        army.drawSoldiers(camX, camY, nullptr);
        std::vector<Seen> out;
        for (const DrawCall& call : device.draws) {
            Seen s;
            // Linear search over the loaded images; the last one whose texture matches wins.
            for (int i = 0; i < kSoldierImageCount; ++i)
                if (images[i].texture() == call.state.texture)
                    s.image = i;
            const auto& v = call.vertices;
            // The mean of the four corners is the quad's centre whatever its rotation or
            // mirroring.
            s.centreX = (v[0].x + v[1].x + v[2].x + v[3].x) / 4;
            s.centreY = (v[0].y + v[1].y + v[2].y + v[3].y) / 4;
            s.left = v[0].x;
            s.top = v[0].y;
            s.angle =
                static_cast<float>(std::atan2(v[1].y - v[0].y, v[1].x - v[0].x) * 180.0 / 3.14159265358979);
            s.mirrored = v[0].u == 1.0f;
            s.colour = v[0].colour;
            s.additive =
                call.state.src == platform::BlendFactor::One && call.state.dst == platform::BlendFactor::One;
            s.filter = call.state.magFilter;
            out.push_back(s);
        }
        return out;
    }
};

// Rotations compare modulo a full turn; sprites turn by 3.1415 / 180 per degree.
::testing::AssertionResult sameAngle(float seen, float asked) {
    // asked is scaled by 3.1415 / pi so it matches how far the sprite really turned, then the
    // difference is wrapped into [-180, 180). Example: seen 330 against asked -30 gives about 330
    // + 30 + 540 = 900, fmod 360 is just under 180, minus 180 is about -0.0001, a pass. The + 540
    // keeps fmod's argument positive for every angle these tests ask for.
    double d = std::fmod(seen - asked * 3.1415 / 3.14159265358979 + 540.0, 360.0) - 180.0;
    if (std::fabs(d) < 0.01)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "angle " << seen << " vs " << asked;
}

void expectCentred(const Seen& s, int image, float x, float y, float angle, bool mirrored) {
    EXPECT_EQ(s.image, image);
    EXPECT_NEAR(s.centreX, x, 0.01f) << "image " << image;
    EXPECT_NEAR(s.centreY, y, 0.01f) << "image " << image;
    EXPECT_TRUE(sameAngle(s.angle, angle)) << "image " << image;
    EXPECT_EQ(s.mirrored, mirrored) << "image " << image;
}

// Corners are compared exactly because these draws are unrotated, so corner 0 is the top-left
// position.
void expectCorner(const Seen& s, int image, float left, float top, bool mirrored) {
    EXPECT_EQ(s.image, image);
    EXPECT_FLOAT_EQ(s.left, left) << "image " << image;
    EXPECT_FLOAT_EQ(s.top, top) << "image " << image;
    EXPECT_EQ(s.mirrored, mirrored) << "image " << image;
}

// Anchors: x 100.75 and y -120.5 under the camera (10, -300) give whole-pixel (90, 180) and
// fractional (90.75, 179.5).
constexpr float kX = 100.75f, kY = -120.5f;
// Head and weapon anchors use IX, IY; body corners and the health marker use SX, SY.
constexpr float IX = 90, IY = 180, SX = 90.75f, SY = 179.5f;

TEST_F(DrawFixture, StandingRiflemanBothFacings) {
    Soldier& s = soldier(kX, kY, 30);
    auto seen = draw();
    ASSERT_EQ(seen.size(), 4u);
    // The head is centred 16 px above the feet and turned by the negated aim.
    expectCentred(seen[0], img::kHead, IX, IY - 16, -30, false);
    // Body corner: half width 16 left and height - 2 = 38 up from the fractional feet position.
    expectCorner(seen[1], img::kStanding, SX - 16, SY - 38, false);
    expectCentred(seen[2], img::kRifle, IX, IY - 14, -30, false);
    // With health untouched the marker is kHealth1 + 2; setting health 1 below selects kHealth1
    // itself.
    expectCentred(seen[3], img::kHealth1 + 2, SX, SY - 24, 0, false);
    EXPECT_EQ(seen[3].colour, 0xFF00FF00u);
    // The marker is point-filtered, yet the device must be back on the side's filter once the draw
    // ends.
    EXPECT_EQ(seen[3].filter, platform::Filter::Point);
    EXPECT_EQ(device.current.magFilter, platform::Filter::Linear);  // back to the side's filter

    // Facing left from 90 to 270 inclusive: mirrored, turned by -aim - 180, one pixel right.
    for (float aim : {90.0f, 200.0f, 270.0f}) {
        s.aimAngle = aim;
        s.walkFrame = 7;
        s.health = 1;
        seen = draw();
        ASSERT_EQ(seen.size(), 4u);
        // For aim 200 the asked turn is -380, the same as -20.
        expectCentred(seen[0], img::kHead, IX + 1, IY - 16, -aim - 180, true);
        expectCorner(seen[1], img::kStopping, SX - 16, SY - 38, true);
        expectCentred(seen[2], img::kRifle, IX + 1, IY - 14, -aim - 180, true);
        EXPECT_EQ(seen[3].image, img::kHealth1);
    }
}

TEST_F(DrawFixture, MuzzleFlashIsAdditiveAndLiftRaisesTheRifle) {
    Soldier& s = soldier(kX, kY, 200);
    s.muzzleFlash = 0.5f;
    s.throwCharge = 1.7f;  // whole part 1: lift 2 sin 1
    // About 1.683 px, taken off the rifle's y.
    float lift = static_cast<float>(2 * std::sin(1.0));
    auto seen = draw();
    ASSERT_EQ(seen.size(), 5u);
    expectCentred(seen[2], img::kRifle, IX + 1, IY - 14 - lift, -380, true);
    // The flash sits at IX, without the mirrored one-pixel shift, is never mirrored, and turns by
    // -aim alone.
    expectCentred(seen[3], img::kMuzzleFlash, IX, IY - 14 - lift, -200, false);
    EXPECT_TRUE(seen[3].additive);
    EXPECT_EQ(seen[3].colour, 0xFFFFFF00u);
    // The marker after the flash is drawn with normal blending again.
    EXPECT_FALSE(seen[4].additive);
    // A throw recovering from -10 lifts nothing.
    s.throwCharge = -7;
    seen = draw();
    expectCentred(seen[2], img::kRifle, IX + 1, IY - 14, -380, true);
}

TEST_F(DrawFixture, WalkingBobsTheHeadAndWeaponByFrameAndFacing) {
    Soldier& s = soldier(kX, kY, 10);
    s.move = 1;
    s.walkFrame = 2;  // bob (2, 0)
    s.muzzleFlash = 1;
    auto seen = draw();
    ASSERT_EQ(seen.size(), 5u);
    // Walking puts the head 6 px higher than standing (IY - 22 against IY - 16) and adds the bob's
    // x of 2.
    expectCentred(seen[0], img::kHead, IX + 2, IY - 22, -10, false);
    // A walking body uses the walk frame itself as its image index.
    expectCorner(seen[1], 2, SX - 16, SY - 38, false);
    expectCentred(seen[2], img::kRifle, IX + 2, IY - 20, -10, false);
    expectCentred(seen[3], img::kMuzzleFlash, IX + 2, IY - 20, -10, false);
    EXPECT_TRUE(seen[3].additive);
    expectCentred(seen[4], img::kHealth1 + 2, SX, SY - 30, 0, false);  // higher while walking

    // Facing left image 2 shows walk image 4, bob (1, -1), head 1 px left of the bob plus 2.
    s.aimAngle = 170;
    s.move = -1;
    seen = draw();
    expectCentred(seen[0], img::kHead, IX - 1 + 2, IY - 22 - 1, -350, true);
    expectCorner(seen[1], 4, SX - 16, SY - 38, true);
    expectCentred(seen[2], img::kRifle, IX + 1, IY - 21, -350, true);
    expectCentred(seen[3], img::kMuzzleFlash, IX + 1, IY - 21, -170, false);  // flash: plain bob
}

TEST_F(DrawFixture, WalkingArtilleryCarriesTheMortar) {
    Soldier& s = soldier(kX, kY, 10, Artillery);
    s.walkFrame = 5;  // bob (0, -2)
    auto seen = draw();
    ASSERT_EQ(seen.size(), 4u);
    // The carried mortar is drawn unturned, whatever the aim.
    expectCentred(seen[2], img::kMortarCarried, IX, IY - 22, 0, false);
    s.aimAngle = 180;  // image 1, bob (1, 1)
    seen = draw();
    expectCorner(seen[1], 1, SX - 16, SY - 38, true);
    expectCentred(seen[2], img::kMortarCarried, IX - 1 + 2, IY - 19, 1, true);
}

TEST_F(DrawFixture, GoingProneShowsOnlyTheHalfProneBody) {
    Soldier& s = soldier(kX, kY, 20);
    s.prone = true;
    s.proneAngle = 90;
    s.proneProgress = 45;
    s.proneHeadX = kX + 13;
    s.proneHeadY = kY - 4;
    auto seen = draw();
    ASSERT_EQ(seen.size(), 2u);
    // Part way down the half-prone body turns by -proneProgress facing right and by +proneProgress
    // facing left.
    expectCentred(seen[0], img::kHalfProne, SX, SY - 3, -45, false);
    // The marker slides halfway toward the head.
    expectCentred(seen[1], img::kHealth1 + 2, 0.5f * kX + 0.5f * (kX + 13) - camX,
                  0.5f * (kY - 24) + 0.5f * (kY - 9) - camY, 0, false);
    s.aimAngle = 160;
    seen = draw();
    expectCentred(seen[0], img::kHalfProne, SX, SY - 3, 45, true);
}

TEST_F(DrawFixture, LyingSoldierDrawsBodyHeadAndRifleOnTheSlope) {
    Soldier& s = soldier(kX, kY, 20);
    s.prone = true;
    s.slopeAngle = 12;
    s.proneAngle = 78;
    s.proneProgress = 78;
    s.proneHeadX = 113.9f;
    s.proneHeadY = -126.2f;
    s.proneMuzzleX = 110.6f;
    s.proneMuzzleY = -123.7f;
    s.muzzleFlash = 1;
    auto seen = draw();
    ASSERT_EQ(seen.size(), 5u);
    // Fully prone the body turns only by the slope angle, not by the aim.
    expectCentred(seen[0], img::kProneBody, SX, SY, -12, false);
    // The head position truncates toward zero before the camera is taken off: 113.9 gives 113 and
    // -126.2 gives -126, so y is 174; truncating after subtracting would give 173.
    expectCentred(seen[1], img::kProneHead, 113 - 10, -126 + 300, -20, false);
    expectCentred(seen[2], img::kRifle, 110 - 10, -123 + 300, -20, false);
    expectCentred(seen[3], img::kMuzzleFlash, 110 - 10, -123 + 300, -20, false);
    // The marker keeps the head's fractional position, 5 px above it.
    expectCentred(seen[4], img::kHealth1 + 2, 113.9f - 10, -131.2f + 300, 0, false);  // at the head
    s.aimAngle = 180;
    seen = draw();
    expectCentred(seen[0], img::kProneBody, SX, SY, -12, true);
    expectCentred(seen[1], img::kProneHead, 103, 174, -360, true);
}

TEST_F(DrawFixture, CrouchingLegsAndTurnedBody) {
    Soldier& s = soldier(kX, kY, 20);
    s.crouch = 60;
    auto seen = draw();
    ASSERT_EQ(seen.size(), 3u);
    // sin of 0.25 radians is about 0.247, so the body centre sits about 4.76 px above SY.
    float bodyY = SY - 6 + 5 * std::sin(60.0f / 240.0f);
    expectCorner(seen[0], img::kCrouchLegs, SX - 16, SY - 38, false);
    // The crouched body sits 1 px toward the back and turns by the crouch value, negated when
    // mirrored.
    expectCentred(seen[1], img::kCrouchBody, SX - 1, bodyY, 60, false);
    s.aimAngle = 180;
    seen = draw();
    expectCorner(seen[0], img::kCrouchLegs, SX - 16, SY - 38, true);
    expectCentred(seen[1], img::kCrouchBody, SX + 1, bodyY, -60, true);
}

TEST_F(DrawFixture, StandingArtilleryWithTheTubeRising) {
    Soldier& s = soldier(kX, kY, 20, Artillery);
    s.mortarSetup = 80;
    s.crouch = 30;  // never shown crouched
    auto seen = draw();
    ASSERT_EQ(seen.size(), 4u);
    float tubeY = IY - 12 + 5 * std::sin(80.0f / 240.0f);
    expectCentred(seen[0], img::kMortarDeployed, IX, IY - 14, 0, false);
    expectCentred(seen[1], img::kHead, IX + 1, IY - 15, -20, false);
    // The tube turns by mortarSetup and rises on the same sine curve as the crouched body.
    expectCentred(seen[2], img::kMortarTube, IX, tubeY, 80, false);
    s.aimAngle = 180;
    seen = draw();
    // Facing left the deployed mortar is placed by its corner like a body, not centred on the
    // whole-pixel anchor.
    expectCorner(seen[0], img::kMortarDeployed, SX - 16, SY - 38, true);
    expectCentred(seen[1], img::kHead, IX - 1, IY - 15, -360, true);
    expectCentred(seen[2], img::kMortarTube, IX, tubeY, -80, true);
    // Packed up: no tube.
    s.mortarSetup = 0;
    // Body, head and marker remain.
    EXPECT_EQ(draw().size(), 3u);
}

TEST_F(DrawFixture, ParachutistSwingsAndFadesIn) {
    Soldier& s = soldier(kX, kY, 200);
    s.parachuting = true;
    s.parachuteSway = 1.3f;
    s.dropFade = 99.7f;
    auto seen = draw();
    ASSERT_EQ(seen.size(), 3u);
    float sw = std::sin(1.3f);
    // sin 1.3 is about 0.964, so the canopy sits about 2.9 px right and turns about 2.4 degrees,
    // while the hanging body turns about 9.6.
    expectCentred(seen[0], img::kCanopy, SX + 3 * sw, SY - 47, 2.5f * sw, false);
    expectCentred(seen[1], img::kHanging, SX, SY - 15, 10 * sw, false);
    // Alpha is dropFade truncated, 99.7 to 99, in the top byte.
    EXPECT_EQ(seen[0].colour, 0x63FFFFFFu);  // alpha 99
    EXPECT_EQ(seen[1].colour, 0x63FFFFFFu);
    EXPECT_EQ(seen[2].image, img::kHealth1 + 2);
}

// A soldier draws only while his feet are strictly below the top edge, less than 32 px below the
// bottom edge, and less than 16 px beyond either side.
TEST_F(DrawFixture, CullingUsesTheFeetAndStrictBorders) {
    struct Case {
        float x, y;
        bool drawn;
    } cases[] = {
        {100, -300, false},  // feet on the top edge
        {100, -299, true},
        {100, -300 + 480 + 31, true},  // 31 px below the bottom edge
        {100, -300 + 480 + 32, false},
        {-6, -100, false},  // x + 16 = camX
        {-5.5f, -100, true},
        {10 + 640 + 16, -100, false},
        {10 + 640 + 15.5f, -100, true},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty army so only its own soldier can draw.
        army.clearSoldiers();
        soldier(c.x, c.y, 0);
        EXPECT_EQ(!draw().empty(), c.drawn) << c.x << "," << c.y;
    }
}

TEST_F(DrawFixture, TheDrawRemovesTheDeadEvenOffScreenAndReportsThePlayer) {
    Soldier& off = soldier(5000, kY, 0);
    Soldier& player = soldier(kX, kY, 0);
    Soldier& alive = soldier(kX + 40, kY, 0);
    off.dead = true;
    auto seen = draw();
    // The dead soldier is removed and counted as a loss although it lies far off screen.
    EXPECT_EQ(army.soldierCount(), 2);
    EXPECT_EQ(army.losses, 1);
    // Four draws for each of the two living soldiers.
    EXPECT_EQ(seen.size(), 8u);  // the two living ones
    player.dead = true;
    device.clearLog();
    // Returns true when the soldier passed in is among those removed by this draw.
    EXPECT_TRUE(army.drawSoldiers(camX, camY, &player));
    EXPECT_EQ(army.soldierCount(), 1);
    EXPECT_EQ(&army.soldiers.front(), &alive);
    EXPECT_EQ(army.losses, 2);
    // Only the last soldier is left, drawing its four sprites.
    EXPECT_EQ(device.draws.size(), 4u);
}

}  // namespace
}  // namespace battle
