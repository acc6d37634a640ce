#pragma once
// One frame of the battle's simulation, shared by the game's battle frame and the headless
// battle runner so both advance a battle in exactly the same order.
#include <cstdint>

#include "battle/BattleUpdate.h"

namespace world {
class Terrain;
class MapObjects;
}  // namespace world

namespace battle {

class BattleEffects;

// What a battle frame advances: the loaded battlefield, both sides and the effects. The
// program owns all of them; the scene only names them.
struct BattleScene {
    const world::Terrain& terrain;
    world::MapObjects& objects;
    Army& allied;
    Army& axis;
    BattleEffects& effects;
};

// The last soldier each side's wave dropped in this frame, or none.
struct Arrivals {
    Soldier* allied = nullptr;
    Soldier* axis = nullptr;
};

// First part of the step: the waves, Allied first. The battle frame picks the player's new
// soldier from these (and places the listener) before the rest of the step runs.
Arrivals spawnWaves(BattleScene& scene, float dt);

// The rest of the step: both armies' updates (Allied first, each with the other as enemy),
// bullets, the artillery zones (their shells belong to the Allied side), bombs, shrapnel, and
// the effects. `nowMs` is the millisecond clock that paces the bullet trails. Nothing is removed
// here; the draw pass sweeps what was flagged.
void advanceBattle(BattleScene& scene, float dt, std::uint32_t nowMs, const Soldier* playerSoldier,
                   const BattleInput& input);

}  // namespace battle
