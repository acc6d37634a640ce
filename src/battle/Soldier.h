#pragma once
// One soldier of an army: position, posture, weapon state, computer-steering timers and the
// requests of the current update.

namespace battle {

enum SoldierClass : int { Assault = 0, Recon = 1, Support = 2, Artillery = 3 };

struct Soldier {
    float x = 0.0f;
    float y = 0.0f;
    float previousX = 0.0f;
    float aimAngle = 0.0f;
    float muzzleFlash = 0.0f;
    float fireCooldown = 0.0f;
    float walkPhase = 0.0f;
    int walkFrame = 0;  // 0..6 walking, 7 stopping, 8 standing
    int health = 0;
    float throwCharge = 0.0f;
    float crouch = 0.0f;  // 0 standing .. 60 fully crouched
    float groundLeftY = 0.0f;
    float groundRightY = 0.0f;
    float proneHeadX = 0.0f;
    float proneHeadY = 0.0f;
    float slopeAngle = 0.0f;
    float proneAngle = 0.0f;
    float proneMuzzleX = 0.0f;
    float proneMuzzleY = 0.0f;
    float proneAngleScale = 0.0f;
    int proneSide = 0;
    float proneBodyX[3] = {};  // feet, middle, head of the lying body
    float proneBodyY[3] = {};
    bool prone = false;
    float proneProgress = 0.0f;
    int soldierClass = Assault;
    int grenades = 0;
    float walkSpeed = 0.0f;
    float fireInterval = 0.0f;
    float mortarSetup = 0.0f;
    float mortarPower = 0.0f;
    float mortarAimOffset = 0.0f;
    bool parachuting = false;
    float parachuteSway = 0.0f;
    float dropFade = 0.0f;
    int missCount = 0;
    float underFire = 0.0f;
    float advanceTimer = 0.0f;
    float retreatTimer = 0.0f;
    float crouchTimer = 0.0f;
    float crouchCooldown = 0.0f;
    float proneTimer = 0.0f;
    float proneCooldown = 0.0f;
    int mood = 0;
    float moodTimer = 0.0f;
    int aimJitter = 0;
    int move = 0;  // -1 left, 0 none, +1 right
    bool wantFire = false;
    bool wantThrow = false;
    bool wantCrouch = false;
    bool wantProneToggle = false;
    bool proneKeyHeld = false;
    float heat = 0.0f;
    bool overheated = false;
    bool dead = false;
};

// A soldier faces left while his aim lies in [90, 270].
inline bool facesLeft(const Soldier& s) {
    return s.aimAngle >= 90.0f && s.aimAngle <= 270.0f;
}

// Sets the class and its walking speed, rifle interval and throwables.
Soldier& applyClass(Soldier& soldier, int soldierClass);

}  // namespace battle
