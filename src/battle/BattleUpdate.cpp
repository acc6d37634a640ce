#include "battle/BattleUpdate.h"

#include <cmath>

#include "battle/ComputerSoldier.h"
#include "battle/PlayerInput.h"
#include "battle/SoldierSteps.h"
#include "battle/Weapons.h"
#include "world/MapObjects.h"
#include "world/Terrain.h"

namespace battle {

bool solidForSoldiers(const world::Terrain& terrain, float x, float y) {
    return terrain.findPolygonAt(x, y, true) != nullptr;
}

bool descend(Soldier& s, const world::Terrain& terrain, float dt) {
    s.y += 3.0f * dt;
    s.dropFade += 4.0f * dt;
    if (s.dropFade > 255.0f)
        s.dropFade = 255.0f;
    s.parachuteSway += 0.1f * dt;
    s.x = std::trunc(s.x);
    s.y = std::trunc(s.y);
    bool landed = false;
    if (solidForSoldiers(terrain, s.x, s.y)) {
        s.y -= 1.0f;
        s.parachuting = false;
        landed = true;
    }
    while (solidForSoldiers(terrain, s.x, s.y))
        s.y -= 1.0f;
    return landed;
}

void keepOnGround(Soldier& s, const world::Terrain& terrain) {
    while (!solidForSoldiers(terrain, s.x, s.y) && s.y < 0.0f)
        s.y += 5.0f;
    while (solidForSoldiers(terrain, s.x, s.y))
        s.y -= 1.0f;
}

namespace {

float groundBelow(const world::Terrain& terrain, float x, float y) {
    float g = y + 4.0f;
    while (solidForSoldiers(terrain, x, g))
        g -= 1.0f;
    return g;
}

void toggleProne(Soldier& s, const world::Terrain& terrain) {
    if (!s.wantProneToggle || s.soldierClass == Artillery)
        return;
    if (!s.prone) {
        s.move = 0;
        layDownOnGround(s, groundBelow(terrain, s.x - 3.0f, s.y), groundBelow(terrain, s.x + 3.0f, s.y));
    }
    s.prone = !s.prone;
}

void updateOnGround(Army& army, Soldier& s, const world::Terrain& terrain, world::Flag* flags, float dt,
                    const Soldier* playerSoldier, Army& enemy, const BattleInput& input,
                    BattleEffects& effects) {
    int previousMove = s.move;
    s.move = 0;
    s.wantCrouch = s.wantFire = s.wantThrow = s.wantProneToggle = false;
    s.previousX = s.x;

    if (&s == playerSoldier)
        readPlayerInput(army, s, input.aimX, input.aimY, input.mouse, input.keyboard);
    else
        steerComputerSoldier(army, s, dt, terrain, enemy);

    toggleProne(s, terrain);
    turnBody(s, dt);
    stepCrouch(s, dt);
    stepMortarSetup(s, dt);
    walk(s, dt, terrain.maxX);
    animateWalk(s, previousMove, dt);
    keepOnGround(s, terrain);
    countDown(s, dt);
    useWeapons(army, s, dt, effects);
    army.checkFlagCapture(flags, s);
}

}  // namespace

void updateBattle(Army& army, const world::Terrain& terrain, world::Flag* flags, float dt,
                  const Soldier* playerSoldier, Army& enemy, const BattleInput& input,
                  BattleEffects& effects) {
    army.updateRallyAndLead(flags);
    army.updateObjectiveAndEnemy(flags, enemy);
    army.measureFrontStrength();
    army.enemyFrontStrength = enemy.measureFrontStrength();
    // Seam: whether the nearest enemy stands in thick smoke is asked of the effects once they
    // exist; until then he never does.
    army.nearestEnemyInSmoke = false;

    for (Soldier& s : army.soldiers) {
        if (s.parachuting) {
            descend(s, terrain, dt);
            // Seam: the falling canopy particle of a landing joins with the effects.
        } else {
            updateOnGround(army, s, terrain, flags, dt, playerSoldier, enemy, input, effects);
        }
        army.applyHits(enemy, s, effects, dt, playerSoldier);
        if (s.health <= 0) {
            // Seam: blood and the fall animation join with the effects.
            s.dead = true;
        }
    }
}

}  // namespace battle
