#pragma once
// The rules that steer every soldier the player does not: each frame they look at the army's
// view of the front (nearest enemy, objective flag, both sides' strength) and set the same
// requests a player would. The only memory is the soldier's own timers.
#include <cmath>

#include "battle/Army.h"

namespace world {
class Terrain;
}

namespace battle {

// Crouching puts terrain between the soldier and (tx, ty) while standing gives him a line of fire.
bool crouchGivesCover(const Soldier& soldier, const world::Terrain& terrain, float tx, float ty);

// Whether any of `bullets` (records with x and y; the enemy's bullets when steering) lies
// strictly inside the box 30 px either side of the soldier, from 50 px above his feet to 10 px
// below, the bounds cut to whole pixels.
template <class Bullets>
bool bulletsNear(const Soldier& soldier, const Bullets& bullets) {
    const float left = std::trunc(soldier.x - 30.0f);
    const float right = std::trunc(soldier.x + 30.0f);
    const float top = std::trunc(soldier.y - 50.0f);
    const float bottom = std::trunc(soldier.y + 10.0f);
    for (const auto& b : bullets) {
        if (b.x > left && b.x < right && b.y > top && b.y < bottom)
            return true;
    }
    return false;
}

// Whether a bullet of the enemy army lies in that box around the soldier.
inline bool enemyBulletsNear(const Soldier& soldier, const Army& enemy) {
    return bulletsNear(soldier, enemy.bullets);
}

// The first other soldier of the army standing still within 15 px (strictly) of his x, or none.
Soldier* findIdleComrade(Army& army, const Soldier& soldier);

// Sets move, the four requests and the aim of a computer soldier. The caller has cleared the
// requests of this update. The army's nearest enemy is lifted by the bullet-drop lead during the
// call and put back before it returns.
void steerComputerSoldier(Army& army, Soldier& soldier, float dt, const world::Terrain& terrain, Army& enemy);

}  // namespace battle
