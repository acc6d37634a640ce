/*
 * Stateless plane geometry for the battle: bearings between points, distance, closeness of two
 * bearings and turning a heading into a velocity.
 */
#include "battle/Angles.h"

#include <cmath>
#include <cstdlib>

namespace battle {

float angleBetween(float x1, float y1, float x2, float y2) {
    float a = static_cast<float>(std::atan2(x2 - x1, y2 - y1) * 180.0 / 3.14 - 90.0);
    if (a < 0)
        a += 360.0f;
    return a;
}

float distance(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// Bearings more than 180 apart get 360 added to the smaller. For a=350 and b=10, b becomes 370,
// the difference is -20 and the result is 160.
int angleCloseness(float a, float b) {
    if (a + 180.0f < b || a - 180.0f > b) {
        if (a < b)
            a += 360.0f;
        else
            b += 360.0f;
    }
    int difference = static_cast<int>(a - b);
    return 180 - std::abs(difference);
}

Velocity headingVelocity(float heading, float speed) {
    // Headings count clockwise from the right; the launch turns them with this constant.
    float t = static_cast<float>(((heading - 270.0f) / 360.0f) * 2.0f * 3.1415926283);
    return {speed * std::sin(t), -speed * std::cos(t)};
}

}  // namespace battle
