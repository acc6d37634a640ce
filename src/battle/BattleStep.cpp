/*
 * Runs one battle frame in two calls, spawnWaves first and advanceBattle for the rest, with the
 * Allied side handled before the Axis side at every stage.
 */
#include "battle/BattleStep.h"

#include "battle/ArtilleryZones.h"
#include "battle/BattleEffects.h"
#include "world/MapObjects.h"
#include "world/Terrain.h"

namespace battle {

Arrivals spawnWaves(BattleScene& scene, float dt) {
    Arrivals arrivals;
    arrivals.allied = scene.allied.spawnReinforcements(dt, scene.objects.firstFlag());
    arrivals.axis = scene.axis.spawnReinforcements(dt, scene.objects.firstFlag());
    return arrivals;
}

void advanceBattle(BattleScene& scene, float dt, std::uint32_t nowMs, const Soldier* playerSoldier,
                   const BattleInput& input) {
    world::Flag* flags = scene.objects.firstFlag();
    // Each army is updated with the other as its enemy, so the Axis update already sees Allied
    // moves from this frame.
    updateBattle(scene.allied, scene.terrain, flags, dt, playerSoldier, scene.axis, input, scene.effects);
    updateBattle(scene.axis, scene.terrain, flags, dt, playerSoldier, scene.allied, input, scene.effects);
    scene.allied.updateBullets(scene.terrain, dt, scene.effects, nowMs);
    scene.axis.updateBullets(scene.terrain, dt, scene.effects, nowMs);
    updateArtilleryZones(scene.objects.firstZone(), dt, scene.allied);
    scene.allied.updateBombs(scene.terrain, dt, scene.effects);
    scene.axis.updateBombs(scene.terrain, dt, scene.effects);
    scene.allied.updateShrapnel(scene.terrain, dt);
    scene.axis.updateShrapnel(scene.terrain, dt);
    // Effects update last, after every effect added this frame, in the order BattleEffects asks
    // for.
    scene.effects.updateParticles(dt);
    scene.effects.updateSmoke(dt);
    scene.effects.updateExplosions(dt);
}

}  // namespace battle
