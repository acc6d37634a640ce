#include "battle/BattleStep.h"

#include "battle/BattleEffects.h"
#include "battle/Flags.h"
#include "world/MapObjects.h"
#include "world/Terrain.h"

namespace battle {

Arrivals spawnWaves(BattleScene& scene, float dt) {
    Arrivals arrivals;
    arrivals.allied = scene.allied.spawnReinforcements(dt, scene.objects.firstFlag());
    arrivals.axis = scene.axis.spawnReinforcements(dt, scene.objects.firstFlag());
    return arrivals;
}

void advanceBattle(BattleScene& scene, float dt, const Soldier* playerSoldier, const BattleInput& input) {
    world::Flag* flags = scene.objects.firstFlag();
    updateBattle(scene.allied, scene.terrain, flags, dt, playerSoldier, scene.axis, input);
    updateBattle(scene.axis, scene.terrain, flags, dt, playerSoldier, scene.allied, input);
    // Seam: the Allied then the Axis bullets fly here once the armies carry projectiles.
    updateArtilleryZones(scene.objects.firstZone(), dt, scene.allied);
    // Seam: then both sides' bombs, then both sides' shrapnel, Allied first each time.
    scene.effects.updateParticles(dt);
    scene.effects.updateSmoke(dt);
    scene.effects.updateExplosions(dt);
}

}  // namespace battle
