#pragma once
// The three kinds of flying object an army keeps: rifle bullets, bombs (hand grenades, smoke
// grenades, barrage markers, mortar and artillery shells) and the fragments of a burst.
#include <cstdint>

namespace battle {

struct Soldier;

struct Bullet {
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;  // px per time unit
    float vy = 0.0f;
    float previousX = 0.0f;  // position before the last move
    float previousY = 0.0f;
    float heading = 0.0f;  // degrees clockwise; also the drawing rotation
    bool spent = false;    // the next draw removes it
    bool recon = false;    // fired by a Recon rifle: faster, sampled more densely, longer trail
    // Clock milliseconds at the end of its previous update; 0 at launch. Kept whole so that
    // the difference to the next reading stays exact however long the program runs.
    std::uint32_t lastTrailTime = 0;
    // Credited with misses; cleared when he dies or is removed, so it never dangles.
    Soldier* shooter = nullptr;
};

enum BombKind : int { Grenade = 0, SmokeGrenade = 1, BarrageMarker = 2, Shell = 3 };

struct Bomb {
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float previousX = 0.0f;
    float previousY = 0.0f;
    int bounces = 0;  // ground contacts left before it bursts
    int kind = Grenade;
    bool spent = false;
    // Barrage markers only: smoke, lifetime and the next shell, in time units of lying still.
    float puffTimer = 10.0f;
    float lifeTimer = 150.0f;
    float shellTimer = 50.0f;
    bool firstPuff = true;
};

struct Shrapnel {
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float previousX = 0.0f;
    float previousY = 0.0f;
    float spin = 0.0f;  // drawing rotation, degrees
    bool spent = false;
};

}  // namespace battle
