#pragma once
// Angle, distance and heading helpers shared by the whole battle.

namespace battle {

// Degrees counter-clockwise on screen from (x1, y1) toward (x2, y2), in [0, 360).
// The conversion factor is 180 / 3.14 on purpose: straight right reads 0.05, not 0.
float angleBetween(float x1, float y1, float x2, float y2);

float distance(float x1, float y1, float x2, float y2);

// 180 for equal angles, 0 for opposite ones; the difference is truncated to whole degrees.
int angleCloseness(float a, float b);

// Velocity of a launch at `heading` degrees clockwise (0 right, 90 down) and `speed`.
struct Velocity {
    float vx;
    float vy;
};
Velocity headingVelocity(float heading, float speed);

}  // namespace battle
