/*
 * Advances one soldier's posture, walking and timers by dt, each function touching only that
 * soldier's fields. The requests set earlier in the update are consumed here. Several steps clear
 * move, so a soldier who is crouched, lying or has his mortar set up cannot walk until that
 * posture is undone. layDownOnGround records the lying geometry and restarts the rotation that
 * turnBody then plays out, and animateWalk picks the body image from the phase that walk
 * accumulates.
 */
#include "battle/SoldierSteps.h"

#include <cmath>
#include <cstdlib>

#include "battle/Angles.h"

namespace battle {

namespace {

// This is an open interval, unlike facesLeft, so an aim of exactly 90 or 270 counts as right here.
bool aimsLeftStrictly(const Soldier& s) {
    return s.aimAngle > 90.0f && s.aimAngle < 270.0f;
}

// The timer counts down only while positive, so it ends at most one step below zero and then
// rests.
void decreaseIfRunning(float& timer, float dt) {
    if (timer > 0.0f)
        timer -= dt;
}

}  // namespace

void layDownOnGround(Soldier& s, float groundLeftY, float groundRightY) {
    s.groundLeftY = groundLeftY;
    s.groundRightY = groundRightY;
    s.slopeAngle = angleBetween(s.x - 3.0f, groundLeftY, s.x + 3.0f, groundRightY);
    // The slope angle becomes radians for sin and cos. The two values scale the offsets of head,
    // muzzle and body points, and are mirrored below when he aims left.
    float t = static_cast<float>(((-s.slopeAngle - 270.0f) / 360.0f) * 2.0f * 3.1415926283);
    float sn = std::sin(t);
    float cs = -std::cos(t);
    bool left = aimsLeftStrictly(s);
    if (left) {
        sn = -sn;
        cs = -cs;
    }
    s.proneHeadX = s.x + 13.0f * sn;
    s.proneHeadY = s.y - 4.0f + 8.0f * cs;
    s.proneMuzzleX = s.x + 10.0f * sn;
    s.proneMuzzleY = s.y - 2.0f + 7.0f * cs;
    s.proneBodyX[0] = s.x - 9.0f * sn;
    s.proneBodyX[1] = s.x;
    s.proneBodyX[2] = s.x + 9.0f * sn;
    s.proneBodyY[0] = s.y - 9.0f * cs;
    s.proneBodyY[1] = s.y;
    s.proneBodyY[2] = s.y + 9.0f * cs;
    if (left) {
        s.proneAngle = static_cast<float>(angleCloseness(90.0f, 180.0f - s.slopeAngle));
        s.proneSide = -1;
    } else {
        s.proneAngle = static_cast<float>(angleCloseness(90.0f, -s.slopeAngle));
        s.proneSide = 1;
    }
    s.proneAngleScale = s.proneAngle / 90.0f;
    // Restarting at 0 makes turnBody rotate him down from upright.
    s.proneProgress = 0.0f;
}

void turnBody(Soldier& s, float dt) {
    if (s.prone) {
        // One step may overshoot before the angle is held.
        if (s.proneProgress < s.proneAngle)
            s.proneProgress += 13.0f * dt;
        else
            s.proneProgress = s.proneAngle;
    } else if (s.proneProgress > 0.0f) {
        // Getting up runs at 8 per time unit, against 13 lying down, and may end slightly below 0.
        s.proneProgress -= 8.0f * dt;
    }
    // While rotated at all, including while getting up, move is cleared and the aim is held on his
    // lying side. With proneSide 1, an aim of 150 becomes 89 and 200 becomes 271. With -1, 30
    // becomes 90 and 300 becomes 270.
    if (s.proneProgress > 0.0f) {
        s.move = 0;
        if (s.proneSide == 1) {
            if (s.aimAngle > 89.0f && s.aimAngle < 271.0f)
                s.aimAngle = s.aimAngle < 180.0f ? 89.0f : 271.0f;
        } else if (s.proneSide == -1) {
            if (s.aimAngle < 90.0f || s.aimAngle > 270.0f)
                s.aimAngle = s.aimAngle <= 270.0f ? 90.0f : 270.0f;
        }
    }
}

void stepCrouch(Soldier& s, float dt) {
    // Only a non-Artillery soldier standing still crouches, at 11 per time unit, so he is fully
    // down after about 5.5 units.
    if (s.soldierClass != Artillery && s.move == 0 && s.wantCrouch) {
        s.crouch += 11.0f * dt;
        if (s.crouch > 60.0f)
            s.crouch = 60.0f;
        return;
    }
    // In every other case he rises. While crouch stays above 0 the walk request is cancelled, so
    // he stands fully before moving.
    s.crouch -= 11.0f * dt;
    if (s.crouch > 0.0f)
        s.move = 0;
    else
        s.crouch = 0.0f;
}

void stepMortarSetup(Soldier& s, float dt) {
    if (s.soldierClass == Artillery && s.move == 0) {
        // Setting up reaches 120 after 30 time units. Packing at 6 per unit takes 20 units and
        // blocks walking until done.
        s.mortarSetup += 4.0f * dt;
        if (s.mortarSetup > 120.0f)
            s.mortarSetup = 120.0f;
        return;
    }
    s.mortarSetup -= 6.0f * dt;
    if (s.mortarSetup > 0.0f)
        s.move = 0;
    else
        s.mortarSetup = 0.0f;
}

void walk(Soldier& s, float dt, float width) {
    s.x += static_cast<float>(s.move) * s.walkSpeed * dt;
    // The phase is signed by direction, so a left walker's phase falls.
    s.walkPhase += static_cast<float>(s.move) * dt;
    if (s.x < 1.0f)
        s.x = 1.0f;
    if (s.x > width - 32.0f)
        s.x = width - 32.0f;
}

void animateWalk(Soldier& s, int previousMove, float dt) {
    if (s.walkFrame == 7) {
        // A left walker's own step lowers the phase, so his stopping image counts downward;
        // otherwise he would never leave image 7.
        if (s.move < 0)
            s.walkPhase -= dt;
        else
            s.walkPhase += dt;
        // Standing still at dt 0.5, the phase reaches 2.5 on the fifth update, which switches him
        // to the standing image 8 and clears the phase.
        if (std::fabs(s.walkPhase) > 2.0f) {
            s.walkFrame = 8;
            s.walkPhase = 0.0f;
        }
    }
    // This runs after the check above, so a start, stop or turn always ends on image 7 with the
    // phase cleared.
    if (s.move != previousMove) {
        s.walkPhase = 0.0f;
        s.walkFrame = 7;
    } else if (s.move != 0) {
        // Each step that leaves the cycle 0..6 wraps to its other end; from the standing
        // image 8 a right walker steps to 0 and a left walker to 6.
        while (s.walkPhase > 2.0f) {
            s.walkFrame += 1;
            s.walkPhase -= 2.0f;
            if (s.walkFrame > 6)
                s.walkFrame = 0;
        }
        while (s.walkPhase < -2.0f) {
            s.walkFrame -= 1;
            s.walkPhase += 2.0f;
            if (s.walkFrame < 0 || s.walkFrame > 6)
                s.walkFrame = 6;
        }
    }
}

void countDown(Soldier& s, float dt) {
    decreaseIfRunning(s.muzzleFlash, dt);
    decreaseIfRunning(s.fireCooldown, dt);
    decreaseIfRunning(s.advanceTimer, dt);
    decreaseIfRunning(s.retreatTimer, dt);
    decreaseIfRunning(s.crouchTimer, dt);
    decreaseIfRunning(s.crouchCooldown, dt);
    decreaseIfRunning(s.underFire, dt);
    decreaseIfRunning(s.proneTimer, dt);
    decreaseIfRunning(s.proneCooldown, dt);

    // Held with grenades, the charge grows by dt/5, so from 0 the throw at 2 comes after 10 time
    // units. A throw sets it to -10, so a button held on waits 60 units for the next. Letting go
    // resets it to 0.
    if (s.wantThrow && s.grenades > 0)
        s.throwCharge += dt / 5.0f;
    else
        s.throwCharge = 0.0f;

    // Power survives only while the mortar is fully set up, so packing loses any charge.
    if (s.mortarSetup < 120.0f)
        s.mortarPower = 0.0f;

    s.moodTimer -= dt;
    if (s.moodTimer <= 0.0f) {
        // He draws a new mood, 0..5, every 15 time units.
        s.moodTimer = 15.0f;
        s.mood = std::rand() % 6;
    }

    // The rates match the cooling column of the weapon table, and cooling runs only while the
    // rifle is ready. The overheated flag clears only when heat reaches 0, so Assault at 1.2 needs
    // 60 time units.
    if ((s.soldierClass == Assault || s.soldierClass == Support) && s.fireCooldown <= 0.0f) {
        s.heat -= (s.soldierClass == Assault ? 0.02f : 0.015f) * dt;
        if (s.heat <= 0.0f) {
            s.heat = 0.0f;
            s.overheated = false;
        }
    }
}

}  // namespace battle
