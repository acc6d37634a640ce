/*
 * Turns a settled soldier's fire and throw requests into bullets, mortar shells and thrown bombs
 * on his army, with their sounds and mortar smoke. useWeapons runs the steps in order. First comes
 * a rifle shot or mortar charge while fire is held and the cooldown has run out, then the mortar
 * launch once the trigger is let go, then a throw once the charge built in countDown reaches 2.
 * Per-class constants come from a table indexed by the class value.
 */
#include "battle/Weapons.h"

#include <cstdlib>

#include "audio/SoundEffects.h"
#include "battle/BattleEffects.h"

namespace battle {

namespace {

// Rows are in class order, Assault 0 to Support 2.
constexpr WeaponConstants kWeapons[3] = {
    {10.0f, 10.0f, 0.2f, 0.02f},   // Assault
    {15.0f, 14.0f, 0.0f, 0.0f},    // Recon
    {10.0f, 9.0f, 0.15f, 0.015f},  // Support
};

// Standing still or lying fully, not crouched: the posture in which weapons are used.
bool settled(const Soldier& s) {
    // Crouch must be exactly 0, and the body must be upright or fully lying, not mid-rotation.
    return s.crouch == 0.0f && (s.proneProgress <= 0.0f || s.proneProgress >= s.proneAngle);
}

}  // namespace

const WeaponConstants& weaponConstants(int soldierClass) {
    return kWeapons[soldierClass];
}

LaunchPoint launchPoint(const Soldier& s) {
    if (s.move != 0)
        return {s.x, s.y - 20.0f};
    if (s.prone)
        return {s.proneMuzzleX, s.proneMuzzleY};
    return {s.x, s.y - 14.0f};
}

void fireRifle(Army& army, Soldier& s) {
    if (s.overheated)
        return;
    const WeaponConstants& w = weaponConstants(s.soldierClass);
    float divisor = w.spreadDivisor + (s.prone ? 1.0f : 0.0f);
    // rand() % 120 - 60 gives -60..59 steps. Standing, Assault thus spreads up to 6 degrees, Recon
    // about 4.3 and Support about 6.7; lying adds 1 to the divisor.
    float heading = -s.aimAngle + static_cast<float>(std::rand() % 120 - 60) / divisor;
    LaunchPoint p = launchPoint(s);
    army.fireBullet(p.x, p.y, heading, &s, w.bulletSpeed, s.soldierClass == Recon);
    s.muzzleFlash = 1.0f;
    s.fireCooldown = s.fireInterval;
    // Seven Support shots with no cooling between bring heat to 1.05, above 1. The rifle then
    // stays silent until countDown cools it back to 0.
    if (w.heatPerShot > 0.0f) {
        s.heat += w.heatPerShot;
        if (s.heat > 1.0f)
            s.overheated = true;
    }
    s.aimJitter = std::rand() % 130 - 65;
    // Each class has three sound variants: Assault 0..2, Recon 3..5, Support 6..8.
    int variant = s.soldierClass * 3 + std::rand() % 3;
    if (army.sounds())
        army.sounds()->rifleShots[static_cast<std::size_t>(variant)].play(s.x, s.y, true);
}

void chargeMortar(Soldier& s, float dt) {
    if (s.mortarSetup < 120.0f)
        return;
    s.mortarPower += 3.0f * dt;
    if (s.mortarPower > 360.0f)
        s.mortarPower = 360.0f;
}

void releaseMortar(Army& army, Soldier& s, BattleEffects& effects) {
    int side = (s.aimAngle < 90.0f || s.aimAngle > 270.0f) ? 1 : -1;
    // Power 0..360 gives 0..36. Below 10 the speed is raised, so power 60 still leaves at 10,
    // while power 150 leaves at 15.
    float speed = s.mortarPower / 10.0f;
    if (speed < 10.0f)
        speed = 10.0f;
    float muzzleX = s.x + 7.0f * static_cast<float>(side);
    army.throwBomb(muzzleX, s.y - 6.0f, 0.0f, Shell, side > 0 ? -60.0f : -120.0f, speed);
    // Muzzle smoke: four small quick puffs, then one large slow one.
    const float smokeY = s.y - 8.0f;
    for (int i = 0; i < 4; ++i) {
        float vx = static_cast<float>(std::rand() % 20 - 10) / 15.0f;
        // With a negative left operand the remainder is 0 or negative, so these puffs rise.
        float vy = static_cast<float>((-std::rand()) % 10) / 10.0f;
        float life = static_cast<float>(std::rand() % 20 + 100);
        effects.addSmokePuff(muzzleX, smokeY, vx, vy, life, 3.0f, 0.004f, 0.4f);
    }
    float vx = static_cast<float>(std::rand() % 20 - 10) / 40.0f;
    float vy = static_cast<float>((-std::rand()) % 20) / 50.0f;
    float life = static_cast<float>(std::rand() % 20 + 90);
    effects.addSmokePuff(muzzleX, smokeY, vx, vy, life, 1.0f, 0.0f, 1.0f);
    // Dropping setup to 80 means ten time units of setting up again before the next charge can
    // start.
    s.mortarSetup = 80.0f;
    s.mortarPower = 0.0f;
    s.missCount += 1;
    s.mortarAimOffset = static_cast<float>(50 - std::rand() % 100);
    if (army.sounds())
        army.sounds()->mortarLaunch.play(s.x, s.y, true);
}

void throwGrenade(Army& army, Soldier& s) {
    // Assault and Artillery throw a plain grenade.
    int kind = s.soldierClass == Recon ? SmokeGrenade : s.soldierClass == Support ? BarrageMarker : Grenade;
    LaunchPoint p = launchPoint(s);
    // It gets three bounces before it bursts and leaves at 12 px per time unit along the aim.
    army.throwBomb(p.x, p.y, 3.0f, kind, -s.aimAngle, 12.0f);
    s.grenades -= 1;
    s.throwCharge = -10.0f;
}

void useWeapons(Army& army, Soldier& s, float dt, BattleEffects& effects) {
    if (!settled(s))
        return;
    if (s.wantFire && s.fireCooldown <= 0.0f) {
        if (s.soldierClass == Artillery)
            chargeMortar(s, dt);
        else
            fireRifle(army, s);
    }
    // The shell leaves on the first update in which the trigger is released after any charge.
    if (s.soldierClass == Artillery && !s.wantFire && s.mortarPower > 0.0f)
        releaseMortar(army, s, effects);
    if (s.throwCharge >= 2.0f && s.grenades > 0)
        throwGrenade(army, s);
}

}  // namespace battle
