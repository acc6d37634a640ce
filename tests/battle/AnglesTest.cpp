/*
 * Pins the exact outputs of battle's angle helpers, including the small offset that angleBetween's
 * conversion factor produces with y growing downward. Also pins distance as Euclidean length and
 * angleCloseness as a wrapped, truncated score.
 */
#include "battle/Angles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace battle {
namespace {

TEST(AngleBetween, KeepsTheOddConversionFactor) {
    struct Case {
        float x2, y2, expected;
    } cases[] = {
        {0, 10, 270.0f},             // straight below
        {0, -10, 90.0907f},          // straight above: 180 / 3.14 * pi - 90
        {10, 0, 0.0454f},            // straight right is not quite 0
        {-10, 0, 179.9544f},         // straight left
        {10, 10, 315.0f + 0.0227f},  // down-right
    };
    for (const Case& c : cases)
        EXPECT_NEAR(angleBetween(0, 0, c.x2, c.y2), c.expected, 0.002f) << c.x2 << "," << c.y2;
    // Only the difference of the points matters.
    EXPECT_FLOAT_EQ(angleBetween(100, -50, 100, -40), angleBetween(0, 0, 0, 10));
}

TEST(AngleBetween, StaysWithinOneTurn) {
    for (int deg = 0; deg < 360; deg += 7) {
        float r = deg * 3.14159265f / 180.0f;
        // The y term is negated so angles measured counterclockwise map onto the downward y axis.
        // Every result must fall within one turn, plus a small margin for the factor.
        float a = angleBetween(0, 0, 100 * std::cos(r), -100 * std::sin(r));
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.5f);
    }
}

TEST(Distance, IsEuclidean) {
    EXPECT_FLOAT_EQ(distance(1, 2, 4, 6), 5.0f);
    EXPECT_FLOAT_EQ(distance(4, 6, 1, 2), 5.0f);
    EXPECT_FLOAT_EQ(distance(3, 3, 3, 3), 0.0f);
}

TEST(AngleCloseness, WrapsAndTruncates) {
    struct Case {
        float a, b;
        int expected;
    } cases[] = {
        {90, 90, 180},  {90, 270, 0},   {90, -45, 45},  {90, -315, 135},   // -315 wraps to 45
        {350, 10, 160}, {10, 350, 160}, {90, 0.9f, 91}, {90, 180.9f, 90},  // 89.1 -> 89, -90.9 -> -90
        {0, 180, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(angleCloseness(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace battle
