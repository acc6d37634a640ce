#include <gtest/gtest.h>

#include "platform/testing/RecordingDevice.h"
#include "shell/BattleHud.h"

TEST(ClassChoice, OnePressOneStepWrappingBothWays) {
    shell::ClassChoice c;
    c.step(false, true);  // down pressed: Recon
    EXPECT_EQ(c.selectedClass, battle::Recon);
    c.step(false, true);  // still held: no second step
    EXPECT_EQ(c.selectedClass, battle::Recon);
    c.step(false, false);
    c.step(true, false);
    c.step(false, false);
    c.step(true, false);  // from Assault up wraps to Artillery
    EXPECT_EQ(c.selectedClass, battle::Artillery);
    c.step(false, false);
    c.step(false, true);  // from Artillery down wraps to Assault
    EXPECT_EQ(c.selectedClass, battle::Assault);

    // A key held while a soldier is steered keeps the latch, so the respawn screen that follows
    // does not take it as a choice.
    c.step(false, false);
    c.holdLatch(true, false);
    c.step(true, false);
    EXPECT_EQ(c.selectedClass, battle::Assault);
    c.step(false, false);
    c.step(true, false);
    EXPECT_EQ(c.selectedClass, battle::Artillery);
}

TEST(Fade, FromFullLastsSixtyThreeAndThreeQuarterTimeUnits) {
    platform::testing::RecordingDevice device;
    float alpha = 255.0f;
    float time = 0.0f;
    while (time < 63.5f) {
        shell::drawFade(device, alpha, 0.25f, 800, 600);
        time += 0.25f;
    }
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    ASSERT_FALSE(device.draws.empty());
    const auto& last = device.draws.back();
    EXPECT_EQ(last.type, platform::Primitive::TriangleFan);
    EXPECT_EQ(last.vertices[0].colour, 0x01000000u);
    EXPECT_FLOAT_EQ(last.vertices[2].x, 800.0f);
    EXPECT_FLOAT_EQ(last.vertices[2].y, 600.0f);
    EXPECT_EQ(device.draws.front().vertices[0].colour, 0xFE000000u);  // 255 - 1 = 254 after the first step

    device.clearLog();
    shell::drawFade(device, alpha, 0.25f, 800, 600);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(alpha, 0.0f);
}

TEST(HeatRing, ColourWarmsWithHeatAndTurnsRedWhenOverheated) {
    battle::Soldier s;
    s.heat = 0.5f;
    // red and green (int)(77.5) + 100 = 177, blue (int)(127.5) = 127
    EXPECT_EQ(shell::heatRingColour(s), 0xFFB1B17Fu);
    s.heat = 1.0f;
    EXPECT_EQ(shell::heatRingColour(s), 0xFFFFFF00u);
    s.overheated = true;
    EXPECT_EQ(shell::heatRingColour(s), 0xFFFF0000u);
}
