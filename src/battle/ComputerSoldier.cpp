#include "battle/ComputerSoldier.h"

#include <cstdlib>

#include "battle/Angles.h"
#include "battle/BattleUpdate.h"
#include "world/MapObjects.h"
#include "world/Terrain.h"

namespace battle {

namespace {

bool clear(const world::Terrain& terrain, float x1, float y1, float x2, float y2) {
    return terrain.segmentHitsTerrain(x1, y1, x2, y2, false) == nullptr;
}

// How many misses make a soldier change position, and how long he then advances at least.
struct MissRule {
    int misses;
    int advanceBase;
};
constexpr MissRule kMissRules[4] = {
    {4, 35},   // Assault
    {4, 25},   // Recon
    {12, 45},  // Support
    {6, 45},   // Artillery
};

// Walks toward the objective flag, getting up first if he lies; without one he waits.
void goToObjective(const Army& army, Soldier& s) {
    const world::Flag* flag = army.objectiveFlag;
    if (!flag)
        return;
    s.aimAngle = angleBetween(s.x, s.y - 14.0f, flag->x, flag->y);
    s.move = flag->x < s.x ? -1 : 1;
    if (s.prone)
        s.wantProneToggle = true;
}

// Moves py to just above the ground near px: down into the ground if the point is in the air,
// then up out of it in steps of 5.
float groundNear(const world::Terrain& terrain, float px, float py) {
    if (!solidForSoldiers(terrain, px, py))
        py += 50.0f;
    while (solidForSoldiers(terrain, px, py))
        py -= 5.0f;
    return py;
}

// Charges the mortar until its power reaches what the distance to the target needs; walks
// forward first when the first part of the shell's path is blocked.
void steerArtillery(const Army& army, Soldier& s, const Soldier& e, const world::Terrain& terrain) {
    const float side = (s.aimAngle < 90.0f || s.aimAngle > 270.0f) ? 1.0f : -1.0f;
    if (!clear(terrain, s.x, s.y - 6.0f, s.x + 107.0f * side, s.y - 179.0f)) {
        s.advanceTimer = 30.0f;
        s.retreatTimer = 0.0f;
    }
    if (s.mortarSetup < 120.0f)
        return;
    s.aimAngle = angleBetween(s.x, s.y - 20.0f, e.x, e.y);
    float offset = s.mortarAimOffset;
    if (army.nearestEnemyInSmoke)
        offset *= 2.0f;
    float need = distance(s.x, s.y, e.x + offset, e.y);
    if (army.leadSoldier && distance(army.leadSoldier->x, army.leadSoldier->y, e.x, e.y) < 200.0f)
        need += 50.0f;
    if (need < 300.0f)
        need *= 2.0f;
    if (s.mortarPower * 2.5f < need)
        s.wantFire = true;
}

// Aims at the enemy, or lobs at the ground in front of him when terrain hides him, and fires
// unless the shot is blocked.
void steerRifle(const Army& army, Soldier& s, const Soldier& e, float d, float k,
                const world::Terrain& terrain) {
    const float jitter = army.nearestEnemyInSmoke ? static_cast<float>(s.aimJitter) : 0.0f;
    const float eye = s.move != 0 ? 20.0f : 14.0f;
    const float eyeY = s.y - eye;
    s.aimAngle = angleBetween(s.x, eyeY, e.x, e.y + jitter);

    bool blocked = false;
    if (!clear(terrain, s.x, eyeY, e.x, e.y - 14.0f)) {
        const float dir = static_cast<float>(army.direction);
        float px = e.x - 75.0f * dir;
        float py = groundNear(terrain, px, e.y - eye);
        if (clear(terrain, s.x, eyeY, px, py)) {
            if (d > 200.0f) {
                const float d2 = distance(s.x, eyeY, px, py);
                py -= d2 * d2 * k;
                s.aimAngle = angleBetween(s.x, eyeY, px, py + jitter);
            }
        } else {
            px = e.x - 150.0f * dir;
            py = groundNear(terrain, px, e.y - eye);
            if (clear(terrain, s.x, eyeY, px, py)) {
                const float d2 = distance(s.x, eyeY, px, py);
                py -= d2 * d2 * 0.0005f;
                s.aimAngle = angleBetween(s.x, eyeY, px, py + jitter);
            } else {
                blocked = true;
            }
        }
        const bool behind = s.x <= e.x ? px < s.x : px > s.x;
        if (behind)
            s.aimAngle = angleBetween(s.x, eyeY, e.x, e.y + jitter);
    }

    if (!blocked) {
        s.wantFire = true;
    } else if (army.frontStrength < army.enemyFrontStrength) {
        // Outnumbered and without a shot: lie down now and then, and fire all the same.
        if (s.proneCooldown <= 0.0f && s.mood == 1) {
            s.proneCooldown = 100.0f;
            s.proneTimer = 100.0f;
        }
        s.wantFire = true;
    } else {
        s.advanceTimer = 10.0f;
        s.retreatTimer = 0.0f;
    }
    if (s.proneProgress > 0.0f && s.proneProgress < s.proneAngle)
        s.wantFire = false;
}

// A hand grenade lobbed high toward the enemy.
void throwAt(Soldier& s, const Soldier& e, float d, float dt, float retreat) {
    const float eye = s.move != 0 ? 20.0f : 14.0f;
    s.aimAngle = angleBetween(s.x, s.y - eye, e.x, e.y - d / 1.5f);
    s.wantThrow = true;
    s.missCount = 0;
    s.advanceTimer = 0.0f;
    if (s.throwCharge + dt / 5.0f > 2.0f)  // the throw leaves this frame
        s.retreatTimer = retreat;
}

void chooseThrow(const Army& army, Soldier& s, const Soldier& e, float d, float dt) {
    const bool leads = army.leadSoldier == &s;
    switch (s.soldierClass) {
        case Assault:
            if (leads && d > 100.0f && d < 200.0f && s.grenades != 0 && s.throwCharge >= 0.0f)
                throwAt(s, e, d, dt, 10.0f);
            break;
        case Support:
            if (leads && d < 500.0f && army.enemyFrontStrength >= 2 * army.frontStrength && s.grenades != 0 &&
                s.throwCharge >= 0.0f)
                throwAt(s, e, d, dt, 50.0f);
            break;
        case Recon:
            if (s.grenades > 0 && d < 500.0f && s.throwCharge >= 0.0f &&
                army.frontStrength < army.enemyFrontStrength) {
                // Smoke nearly straight up, to land just in front of him.
                const float eye = s.move != 0 ? 20.0f : 14.0f;
                const float rise = s.grenades > 1 ? 7.0f : 3.0f;
                s.aimAngle =
                    angleBetween(s.x, s.y - eye, s.x + static_cast<float>(army.direction), s.y - eye - rise);
                s.wantThrow = true;
            }
            break;
        default:
            break;
    }
}

void takeCover(Soldier& s, const Soldier& e, const world::Terrain& terrain, const Army& enemy) {
    const bool threatened = s.underFire > 0.0f || enemyBulletsNear(s, enemy);
    if (s.crouchCooldown <= 0.0f && s.crouchTimer <= 0.0f && threatened &&
        crouchGivesCover(s, terrain, e.x, e.y - 14.0f)) {
        const int r = std::rand() % 15;
        s.crouchTimer = static_cast<float>(25 + r);
        s.crouchCooldown = static_cast<float>(40 + r);
    }
    if (s.crouchTimer > 0.0f) {
        s.move = 0;
        s.wantCrouch = true;
    } else if (s.proneCooldown <= 0.0f && threatened && s.mood == 1) {
        s.proneCooldown = 100.0f;
        s.proneTimer = 100.0f;
    }
    if ((s.proneTimer > 0.0f && !s.prone) || (s.proneTimer <= 0.0f && s.prone))
        s.wantProneToggle = true;
    if (std::abs(static_cast<int>(s.x - e.x)) < 150) {
        // No cover-taking at close range.
        s.wantCrouch = false;
        s.proneTimer = 0.0f;
    }
    if (s.wantThrow)
        s.wantFire = false;
}

}  // namespace

bool crouchGivesCover(const Soldier& s, const world::Terrain& terrain, float tx, float ty) {
    return !clear(terrain, s.x, s.y - 11.0f, tx, ty) && clear(terrain, s.x, s.y - 15.0f, tx, ty);
}

Soldier* findIdleComrade(Army& army, const Soldier& soldier) {
    for (Soldier& other : army.soldiers) {
        if (&other != &soldier && other.move == 0 && std::fabs(other.x - soldier.x) < 15.0f)
            return &other;
    }
    return nullptr;
}

void steerComputerSoldier(Army& army, Soldier& s, float dt, const world::Terrain& terrain, Army& enemy) {
    Soldier* target = army.nearestEnemy;
    if (!target) {
        goToObjective(army, s);
        return;
    }
    Soldier& e = *target;
    const float k = s.soldierClass == Recon ? 0.0003f : 0.0005f;
    const float d = distance(s.x, s.y, e.x, e.y);
    // Bullets drop: aim as if the enemy stood higher the farther he is. Every soldier of both
    // armies reads the same record, so the lift is taken back before returning.
    const float lead = d * d * k;
    e.y -= lead;

    if (d >= 600.0f) {
        goToObjective(army, s);
        e.y += lead;
        return;
    }

    if (s.soldierClass != Artillery && army.frontStrength > army.enemyFrontStrength + 3)
        s.advanceTimer = 10.0f;

    if (s.soldierClass == Artillery)
        steerArtillery(army, s, e, terrain);
    else
        steerRifle(army, s, e, d, k, terrain);

    // Forced walking; the timer does not run down while he would bunch up with an idle comrade.
    if (s.advanceTimer > 0.0f) {
        s.move = e.x >= s.x ? 1 : -1;
        if (findIdleComrade(army, s))
            s.advanceTimer += dt;
    }
    if (s.retreatTimer > 0.0f) {
        s.move = e.x >= s.x ? -1 : 1;
        if (findIdleComrade(army, s))
            s.retreatTimer += dt;
    }

    const MissRule& rule = kMissRules[s.soldierClass];
    if (s.missCount >= rule.misses && s.advanceTimer <= 0.0f && s.retreatTimer <= 0.0f) {
        s.missCount = 0;
        if (s.underFire <= 0.0f || std::rand() % 3 == 2)
            s.advanceTimer = static_cast<float>(rule.advanceBase + std::rand() % 10);
        else
            s.retreatTimer = 20.0f;
    }

    chooseThrow(army, s, e, d, dt);

    if (s.soldierClass != Artillery)
        takeCover(s, e, terrain, enemy);

    // He does not walk into the enemy.
    if (std::abs(static_cast<int>(s.x - e.x)) < 26)
        s.move = 0;

    e.y += lead;
}

}  // namespace battle
