/*
 * Checks the quads Sprite sends to a RecordingDevice, which logs each draw with its vertices and
 * bound texture. The device fakes textures whose sizes come from imageSizes, and it fails loads
 * named in missingImages. Each test loads a fake image, draws, and compares the logged calls with
 * expectQuad, whose corners run top-left, top-right, bottom-right, bottom-left. The device must be
 * set on the sprite before any load, and clearLog empties the log between cases.
 */
#include "render/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/RecordingDevice.h"

namespace {

using platform::Primitive;
using platform::testing::DrawCall;
using platform::testing::FakeTexture;
using platform::testing::RecordingDevice;

// The expected screen position and texture coordinate of one vertex.
struct Corner {
    float x, y, u, v;
};

// Fatal assertions here return from this helper only, and the calling test goes on with its next
// check. Every quad is a fan of two triangles at depth 0.5 with rhw 1, and all four corners carry
// the same colour.
void expectQuad(const DrawCall& call, const Corner (&expected)[4], std::uint32_t colour) {
    ASSERT_EQ(call.type, Primitive::TriangleFan);
    ASSERT_EQ(call.primitives, 2);
    ASSERT_EQ(call.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const platform::Vertex& v = call.vertices[i];
        EXPECT_FLOAT_EQ(v.x, expected[i].x);
        EXPECT_FLOAT_EQ(v.y, expected[i].y);
        EXPECT_FLOAT_EQ(v.u, expected[i].u);
        EXPECT_FLOAT_EQ(v.v, expected[i].v);
        EXPECT_EQ(v.z, 0.5f);
        EXPECT_EQ(v.rhw, 1.0f);
        EXPECT_EQ(v.colour, colour);
    }
}

class SpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The 5 x 7 image gives odd halves for the centring checks. The 64 x 32 image drives the
        // rotation and tiling cases.
        device.imageSizes["odd.bmp"] = {5, 7};
        device.imageSizes["wide.bmp"] = {64, 32};
        device.missingImages.insert("missing.bmp");
        sprite.setDevice(&device);
    }
    RecordingDevice device;
    render::Sprite sprite;
};

// A failed load keeps the old texture and size. release may be called twice, and a sprite with no
// device refuses to load.
TEST_F(SpriteTest, LoadTakesTheTextureSizeAndKeepsNothingNewOnFailure) {
    EXPECT_EQ(sprite.width(), 0);
    EXPECT_EQ(sprite.texture(), nullptr);
    ASSERT_TRUE(sprite.load("odd.bmp", 0xFF000000));
    EXPECT_EQ(sprite.width(), 5);
    EXPECT_EQ(sprite.height(), 7);
    const auto* tex = dynamic_cast<const FakeTexture*>(sprite.texture());
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->path, "odd.bmp");
    EXPECT_EQ(tex->colourKey, 0xFF000000u);

    EXPECT_FALSE(sprite.load("missing.bmp", 0));
    EXPECT_EQ(sprite.texture(), tex);
    EXPECT_EQ(sprite.width(), 5);

    sprite.release();
    EXPECT_EQ(sprite.texture(), nullptr);
    sprite.release();

    render::Sprite noDevice;
    EXPECT_FALSE(noDevice.load("odd.bmp", 0));
}

// An empty sprite has size zero, so all four corners sit on (10, 20). It still binds a null
// texture, which replaces the stale one.
TEST_F(SpriteTest, EmptySpriteBindsNoTextureAndStillDraws) {
    FakeTexture stale("stale.bmp", 0, 8, 8);
    device.setTexture(&stale);
    sprite.draw(10, 20, false, 0xFFFFFFFF);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].state.texture, nullptr);
    expectQuad(device.draws[0], {{10, 20, 0, 0}, {10, 20, 1, 0}, {10, 20, 1, 1}, {10, 20, 0, 1}}, 0xFFFFFFFF);
}

// Centring subtracts truncated halves: 5 / 2 = 2 and 7 / 2 = 3 give x 98..102 and y 47..53. A
// plain draw spans the full 100..105 and 50..57.
TEST_F(SpriteTest, CentredQuadsUseTruncatedHalvesAndPlainQuadsTheFullSize) {
    ASSERT_TRUE(sprite.load("odd.bmp", 0));
    sprite.draw(100, 50, true, 0x80FF0000);
    sprite.draw(100, 50, false, 0x80FF0000);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].state.texture, sprite.texture());
    // 5 x 7 centred spans 4 x 6: one pixel short on each axis.
    expectQuad(device.draws[0], {{98, 47, 0, 0}, {102, 47, 1, 0}, {102, 53, 1, 1}, {98, 53, 0, 1}},
               0x80FF0000);
    expectQuad(device.draws[1], {{100, 50, 0, 0}, {105, 50, 1, 0}, {105, 57, 1, 1}, {100, 57, 0, 1}},
               0x80FF0000);
}

// Mirroring swaps u 0 and 1 between the left and right corners. The next draw is back to normal,
// so the flip is not left set.
TEST_F(SpriteTest, MirroredDrawsFlipUvForThatDrawOnly) {
    ASSERT_TRUE(sprite.load("odd.bmp", 0));
    sprite.drawMirrored(100, 50, false, 0xFFFFFFFF);
    sprite.draw(100, 50, false, 0xFFFFFFFF);
    sprite.drawRotatedMirrored(100, 50, 0, 0xFFFFFFFF);
    sprite.draw(100, 50, true, 0xFFFFFFFF);
    ASSERT_EQ(device.draws.size(), 4u);
    expectQuad(device.draws[0], {{100, 50, 1, 0}, {105, 50, 0, 0}, {105, 57, 0, 1}, {100, 57, 1, 1}},
               0xFFFFFFFF);
    expectQuad(device.draws[1], {{100, 50, 0, 0}, {105, 50, 1, 0}, {105, 57, 1, 1}, {100, 57, 0, 1}},
               0xFFFFFFFF);
    expectQuad(device.draws[2], {{98, 47, 1, 0}, {102, 47, 0, 0}, {102, 53, 0, 1}, {98, 53, 1, 1}},
               0xFFFFFFFF);
    expectQuad(device.draws[3], {{98, 47, 0, 0}, {102, 47, 1, 0}, {102, 53, 1, 1}, {98, 53, 0, 1}},
               0xFFFFFFFF);
}

// Scaling multiplies the truncated halves. At scale 2, a centred draw spans x 100 ± 4 and y 50 ±
// 6, and an anchored draw 10 x 14 from the anchor. The rotated draw is always centred: at 0
// degrees and scale 0.5, the halves 2 and 3 become 1 and 1.5.
TEST_F(SpriteTest, ScaledDrawsScaleAboutTheAnchor) {
    ASSERT_TRUE(sprite.load("odd.bmp", 0));
    sprite.drawScaled(100, 50, true, 2.0f, 0xFFFFFFFF);
    sprite.drawScaled(100, 50, false, 2.0f, 0xFFFFFFFF);
    sprite.drawRotatedScaled(100, 50, 0.0f, 0.5f, 0xFFFFFFFF);
    ASSERT_EQ(device.draws.size(), 3u);
    expectQuad(device.draws[0], {{96, 44, 0, 0}, {104, 44, 1, 0}, {104, 56, 1, 1}, {96, 56, 0, 1}},
               0xFFFFFFFF);
    expectQuad(device.draws[1], {{100, 50, 0, 0}, {110, 50, 1, 0}, {110, 64, 1, 1}, {100, 64, 0, 1}},
               0xFFFFFFFF);
    expectQuad(device.draws[2],
               {{99, 48.5f, 0, 0}, {101, 48.5f, 1, 0}, {101, 51.5f, 1, 1}, {99, 51.5f, 0, 1}}, 0xFFFFFFFF);
}

TEST_F(SpriteTest, RotationUsesTheShortPiConstant) {
    // The constant is built from 3.1415, and both sides are rounded to float the same way.
    EXPECT_EQ(static_cast<float>(render::DEG_TO_RAD), static_cast<float>(3.1415 / 180.0));
    ASSERT_TRUE(sprite.load("wide.bmp", 0));
    // 90 degrees turns clockwise on screen: top-left (x - 32, y - 16) goes to (x + 16, y - 32).
    // With 3.1415 the turn falls short of a right angle by about 4.6e-5 rad, which shifts the
    // corner by 32 * 4.6e-5 = 0.0015 px; an exact pi would land on (116, 68).
    sprite.drawRotated(100, 100, 90.0f, 0xFFFFFFFF);
    ASSERT_EQ(device.draws.size(), 1u);
    // The shortfall is the exact right angle minus the float angle the sprite uses. The first
    // corner is expected to be off by it, scaled by its distance from the centre.
    const double shortfall = 3.14159265358979 / 2 - static_cast<float>(90.0 * (3.1415 / 180.0));
    const std::vector<platform::Vertex>& v = device.draws[0].vertices;
    EXPECT_NEAR(v[0].x, 116.0 - 32.0 * shortfall, 2e-5);
    EXPECT_NEAR(v[0].y, 68.0 - 16.0 * shortfall, 2e-5);
    // With the short constant, the first corner must miss 116 exactly.
    EXPECT_NE(v[0].x, 116.0f);
    EXPECT_NEAR(v[1].x, 116.0, 0.01);  // top-right (x + 32, y - 16) -> (x + 16, y + 32)
    EXPECT_NEAR(v[1].y, 132.0, 0.01);
    EXPECT_NEAR(v[2].x, 84.0, 0.01);
    EXPECT_NEAR(v[2].y, 132.0, 0.01);
    EXPECT_NEAR(v[3].x, 84.0, 0.01);
    EXPECT_NEAR(v[3].y, 68.0, 0.01);
    EXPECT_FLOAT_EQ(v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(v[1].u, 1.0f);

    // Scaled first, then turned: the doubled corner (x - 64, y - 32) goes to (x + 32, y - 64).
    sprite.drawRotatedScaled(100, 100, 90.0f, 2.0f, 0xFFFFFFFF);
    EXPECT_NEAR(device.draws[1].vertices[0].x, 132.0, 0.01);
    EXPECT_NEAR(device.draws[1].vertices[0].y, 36.0, 0.01);
}

// drawQuad takes the corners clockwise from top-left, then the u and v extents. The plain draw
// after it checks that u and v are back to 0..1.
TEST_F(SpriteTest, DrawQuadUsesTheExtentsThenRestoresTheDefaultUv) {
    ASSERT_TRUE(sprite.load("wide.bmp", 0));
    sprite.drawQuad(1, 2, 30, 3, 31, 40, 0, 41, 0xFF00FF00, 2.5f, 3.0f);
    sprite.draw(0, 0, false, 0xFFFFFFFF);
    ASSERT_EQ(device.draws.size(), 2u);
    expectQuad(device.draws[0], {{1, 2, 0, 0}, {30, 3, 2.5f, 0}, {31, 40, 2.5f, 3}, {0, 41, 0, 3}},
               0xFF00FF00);
    expectQuad(device.draws[1], {{0, 0, 0, 0}, {64, 0, 1, 0}, {64, 32, 1, 1}, {0, 32, 0, 1}}, 0xFFFFFFFF);
}

// A case's origin, its right and bottom limits, and the expected left edges of the columns and top
// edges of the rows.
struct TileCase {
    float x, y;
    int right, bottom;
    std::vector<float> columns, rows;
};

// The first column starts at x - (trunc(x / 64) + 1) * 64; for x = 100 that is 100 - 128 = -28.
// Columns follow every 64 px while their left edge is below right: -28, 36 and 100 against 128.
// Rows follow the same rule with a step of 32. A limit equal to the first edge draws nothing.
TEST_F(SpriteTest, TiledGridKeepsItsPhase) {
    ASSERT_TRUE(sprite.load("wide.bmp", 0));  // 64 x 32
    const TileCase cases[] = {
        {100, 10, 128, 40, {-28, 36, 100}, {-22, 10}},
        {-100, 0, 100, -1, {-100, -36, 28, 92}, {-32}},  // trunc(-100 / 64) = -1
        {164, 10, 128, 40, {-28, 36, 100}, {-22, 10}},   // 64 further on: the same grid
        {64, -32, 1, 1, {-64, 0}, {-32, 0}},             // whole multiples start a full tile left
        {100.5f, 0, 40, 1, {-27.5f, 36.5f}, {-32, 0}},
        {-30, 0, 1, 1, {-94, -30}, {-32, 0}},  // trunc(-30 / 64) = 0
        {100, 10, -28, 40, {}, {}},            // right at the first column
        {100, 10, 128, -22, {}, {}},           // bottom at the first row
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
        device.clearLog();
        sprite.drawTiled(c.x, c.y, c.right, c.bottom, 0x7FFFFFFF);
        // Draws go column by column, each column top to bottom, which is the order the nested
        // loops check.
        ASSERT_EQ(device.draws.size(), c.columns.size() * c.rows.size());
        std::size_t i = 0;
        for (float cx : c.columns) {
            for (float cy : c.rows) {
                expectQuad(
                    device.draws[i],
                    {{cx, cy, 0, 0}, {cx + 64, cy, 1, 0}, {cx + 64, cy + 32, 1, 1}, {cx, cy + 32, 0, 1}},
                    0x7FFFFFFF);
                EXPECT_EQ(device.draws[i].state.texture, sprite.texture());
                ++i;
            }
        }
    }
}

TEST_F(SpriteTest, TilingAnEmptySpriteDrawsNothing) {
    // With no texture the size is zero and no tile is drawn at all, while draw still sends a
    // degenerate quad.
    sprite.drawTiled(100, 10, 800, 600, 0xFFFFFFFF);
    EXPECT_TRUE(device.draws.empty());
}

}  // namespace
