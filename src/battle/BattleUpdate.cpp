#include "battle/BattleUpdate.h"

#include <cmath>
#include <cstdlib>

#include "battle/BattleEffects.h"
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
    // With nothing to land on (a column without terrain, or a whole-number x exactly on an edge
    // that two triangles share, which neither triangle claims) he would fall for ever and his
    // side would never get the soldier back. He comes down where a soldier walking over such a
    // column ends up: at y = 0.
    if (s.parachuting && s.y >= 0.0f) {
        s.parachuting = false;
        landed = true;
    }
    return landed;
}

void keepOnGround(Soldier& s, const world::Terrain& terrain) {
    // `inside` always holds the answer for where he is now: each point is asked once, which
    // matters as this runs for every soldier every frame.
    bool inside = solidForSoldiers(terrain, s.x, s.y);
    while (!inside && s.y < 0.0f) {
        s.y += 5.0f;
        inside = solidForSoldiers(terrain, s.x, s.y);
    }
    // A whole-number x exactly on an edge two triangles share belongs to neither, so a soldier
    // who steps onto it drops through the ground to the floor; where the ground reaches down to
    // the floor he is lifted back from inside it as soon as he is off that edge. Under a real gap
    // there is nothing solid just above the floor and he stays there.
    if (s.y >= 0.0f && solidForSoldiers(terrain, s.x, -1.0f)) {
        s.y = -1.0f;
        inside = true;
    }
    while (inside) {
        s.y -= 1.0f;
        inside = solidForSoldiers(terrain, s.x, s.y);
    }
}

namespace {

// The canopy of a parachutist who lands or dies in the air drops away beneath him.
void dropCanopy(BattleEffects& effects, const Soldier& s) {
    const float life = static_cast<float>(300 + std::rand() % 100);
    effects.addParticle(s.x, s.y - 48.0f, 0.0f, 4.0f, 0.05f, life, 30.0f, effect_image::kParachute, 255, 255,
                        255);
}

// A drop of blood from a standing or crouching body; the draws run top to bottom.
void bleed(BattleEffects& effects, const Soldier& s) {
    const float y = s.y - 8.0f - static_cast<float>(std::rand() % 10);
    const float vx = static_cast<float>(std::rand() % 3) - 1.5f;
    const float life = static_cast<float>(500 + std::rand() % 100);
    effects.addParticle(s.x, y, vx, -0.5f, 0.1f, life, 30.0f, effect_image::kBlood, 255, 255, 255);
}

// A drop of blood from one point of a lying body; the draws run top to bottom.
void bleedAt(BattleEffects& effects, float x, float bodyY) {
    const float y = bodyY + 1.0f - static_cast<float>(std::rand() % 3);
    const float vx = static_cast<float>(std::rand() % 3) / 2.0f - 1.5f;
    const float vy = static_cast<float>(std::rand() % 10) / 100.0f - 0.5f;
    const float life = static_cast<float>(500 + std::rand() % 100);
    effects.addParticle(x, y, vx, vy, 0.1f, life, 30.0f, effect_image::kBlood, 255, 255, 255);
}

// Blood, the falling canopy or the fall animation of a soldier whose health has run out.
void playDeath(Army& army, const Soldier& s, BattleEffects& effects) {
    const bool lyingDown = s.proneProgress > 0.0f && s.proneProgress > s.proneAngle / 2.0f;
    if (!lyingDown) {
        for (int i = 0; i < 4; ++i)
            bleed(effects, s);
    }
    if (s.parachuting) {
        dropCanopy(effects, s);
        for (int i = 0; i < 3; ++i)
            bleed(effects, s);
    } else if (!lyingDown) {
        effects.addExplosion(s.x, s.y, army.soldierImages(), facesLeft(s));
    } else {
        for (int point = 0; point < 3; ++point) {
            for (int i = 0; i < 3; ++i)
                bleedAt(effects, s.proneBodyX[point], s.proneBodyY[point]);
        }
    }
}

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

    const SeatControl* seat = nullptr;
    for (const SeatControl& c : input.seats)
        if (c.soldier == &s && c.keyboard)
            seat = &c;
    if (&s == playerSoldier)
        readPlayerInput(army, s, input.aimX, input.aimY, input.mouse, input.keyboard);
    else if (seat)
        readPlayerInput(army, s, seat->aimX, seat->aimY, seat->mouse, *seat->keyboard);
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
    army.nearestEnemyInSmoke =
        army.nearestEnemy != nullptr && effects.isInSmoke(army.nearestEnemy->x, army.nearestEnemy->y - 10.0f);

    for (Soldier& s : army.soldiers) {
        if (s.parachuting) {
            if (descend(s, terrain, dt))
                dropCanopy(effects, s);
        } else {
            updateOnGround(army, s, terrain, flags, dt, playerSoldier, enemy, input, effects);
        }
        army.applyHits(enemy, s, effects, dt, playerSoldier);
        if (s.health <= 0) {
            playDeath(army, s, effects);
            s.dead = true;
        }
    }
}

}  // namespace battle
