#pragma once
// How a soldier's requests become rifle shots, mortar launches and throws.
#include "battle/Army.h"

namespace battle {

struct WeaponConstants {
    float bulletSpeed;
    float spreadDivisor;  // the random spread of 120 steps is divided by this (+1 when prone)
    float heatPerShot;    // 0: the rifle never overheats
    float cooling;        // heat lost per time unit while the rifle is ready
};
// Assault, Recon, Support; Artillery carries the mortar instead.
const WeaponConstants& weaponConstants(int soldierClass);

// Where a soldier's bullets and throws leave: chest height walking, the muzzle when prone,
// else lower while standing still.
struct LaunchPoint {
    float x;
    float y;
};
LaunchPoint launchPoint(const Soldier& soldier);

// One rifle shot, unless the rifle is overheated.
void fireRifle(Army& army, Soldier& soldier);
// The mortar gains power while it is set up and the trigger held.
void chargeMortar(Soldier& soldier, float dt);
// The shell leaves at 60 degrees on the aim side, its speed from the charge.
void releaseMortar(Army& army, Soldier& soldier, BattleEffects& effects);
// The class's throwable leaves along the aim.
void throwGrenade(Army& army, Soldier& soldier);

// The weapon steps of one update, after the timers and the rifle cooling: shot or charge,
// mortar release, throw, each only in a settled posture.
void useWeapons(Army& army, Soldier& soldier, float dt, BattleEffects& effects);

}  // namespace battle
