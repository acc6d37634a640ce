#pragma once
// One frame of one army: bookkeeping, descent, the requests of each soldier turned into
// posture, walking and ground contact, timers, flag crossings and death.
#include <span>

#include "battle/Army.h"
#include "platform/Keyboard.h"

namespace world {
class Terrain;
}

namespace battle {

class BattleEffects;

// What one more person's soldier is steered by in this frame (a battle of several players).
struct SeatControl {
    const Soldier* soldier = nullptr;
    const platform::Keyboard* keyboard = nullptr;  // reads the side's key codes
    MouseButtons mouse;
    float aimX = 0.0f;  // in world coordinates
    float aimY = 0.0f;
};

// What the player's soldier is steered by in this frame.
struct BattleInput {
    const platform::Keyboard& keyboard;
    MouseButtons mouse;
    float aimX = 0.0f;  // cursor in world coordinates
    float aimY = 0.0f;
    // The soldiers of the other people in the battle; none in a battle against the computer.
    std::span<const SeatControl> seats{};
};

void updateBattle(Army& army, const world::Terrain& terrain, world::Flag* flags, float dt,
                  const Soldier* playerSoldier, Army& enemy, const BattleInput& input,
                  BattleEffects& effects);

// A point inside a solid terrain triangle: what soldiers stand on and cannot enter.
bool solidForSoldiers(const world::Terrain& terrain, float x, float y);

// Lets a parachutist fall and land; true in the update he touches the ground.
bool descend(Soldier& soldier, const world::Terrain& terrain, float dt);

// Moves a soldier onto the first surface below him, or down to y >= 0 where there is none,
// and out of any terrain he stands in.
void keepOnGround(Soldier& soldier, const world::Terrain& terrain);

}  // namespace battle
