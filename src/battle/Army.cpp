// The army's own bookkeeping: soldiers in and out, the lead soldier, the nearest enemy, the
// strength at the front, the rally and objective flags.
#include "battle/Army.h"

#include <cstdlib>

#include "battle/Angles.h"
#include "world/MapObjects.h"

namespace battle {

namespace {

struct ClassConstants {
    float walkSpeed;
    float fireInterval;
    int grenades;
};

constexpr ClassConstants kClassConstants[4] = {
    {2.25f, 20.0f, 2},  // Assault
    {2.8f, 30.0f, 2},   // Recon
    {1.65f, 15.0f, 1},  // Support
    {2.15f, 20.0f, 0},  // Artillery
};

}  // namespace

// Only class, walking speed, fire interval and grenades change. Returning the soldier lets a
// caller chain this onto addSoldier's result.
Soldier& applyClass(Soldier& soldier, int soldierClass) {
    soldier.soldierClass = soldierClass;
    // The table has four rows, so soldierClass must be 0 to 3.
    const ClassConstants& c = kClassConstants[soldierClass];
    soldier.walkSpeed = c.walkSpeed;
    soldier.fireInterval = c.fireInterval;
    soldier.grenades = c.grenades;
    return soldier;
}

// The opponent links let forgetSoldier clear the other side's pointers to a soldier who leaves
// this army.
void faceEachOther(Army& allied, Army& axis) {
    allied.setDirection(1);
    axis.setDirection(-1);
    allied.setOpponent(&axis);
    axis.setOpponent(&allied);
}

Soldier& Army::addSoldier(float x, float y) {
    Soldier& s = soldiers.emplace_back();
    s.x = x;
    s.y = y;
    s.walkFrame = 7;
    s.health = 3;
    s.parachuting = true;
    s.dropFade = 0.0f;
    // The draws happen in this order; reproducible battles depend on it.
    s.missCount = std::rand() % 4;
    s.parachuteSway = static_cast<float>(std::rand() % 5);
    // The offset lies in -49..50, and the jitter below lies in -65..64.
    s.mortarAimOffset = static_cast<float>(50 - std::rand() % 100);
    s.mood = std::rand() % 6;
    s.moodTimer = 15.0f;
    s.aimJitter = std::rand() % 130 - 65;
    return s;
}

// Covers this army's bullet shooters, its lead and nearest enemy, and the opponent's lead and
// nearest enemy. It must run while the soldier's node still exists.
void Army::forgetSoldier(const Soldier* soldier) {
    for (Bullet& b : bullets) {
        if (b.shooter == soldier)
            b.shooter = nullptr;
    }
    if (leadSoldier == soldier)
        leadSoldier = nullptr;
    if (nearestEnemy == soldier)
        nearestEnemy = nullptr;
    if (opponent_) {
        if (opponent_->nearestEnemy == soldier)
            opponent_->nearestEnemy = nullptr;
        if (opponent_->leadSoldier == soldier)
            opponent_->leadSoldier = nullptr;
    }
}

// Each soldier is forgotten before the list is emptied. Unlike removeDeadSoldiers, no losses are
// counted.
void Army::clearSoldiers() {
    for (const Soldier& s : soldiers)
        forgetSoldier(&s);
    soldiers.clear();
}

std::list<Soldier>::iterator Army::removeDead(std::list<Soldier>::iterator it, const Soldier* playerSoldier,
                                              bool& removedPlayer) {
    // The address is compared before erase frees it. erase returns the next node, which lets the
    // caller's loop go on.
    if (&*it == playerSoldier)
        removedPlayer = true;
    forgetSoldier(&*it);
    ++losses;
    return soldiers.erase(it);
}

bool Army::removeDeadSoldiers(const Soldier* playerSoldier) {
    bool removedPlayer = false;
    for (auto it = soldiers.begin(); it != soldiers.end();) {
        if (it->dead)
            it = removeDead(it, playerSoldier, removedPlayer);
        else
            ++it;
    }
    return removedPlayer;
}

// Strict comparisons keep the earliest soldier on ties. With direction 0 the first soldier stays
// lead, and an empty list leaves nullptr.
void Army::chooseLeadSoldier() {
    leadSoldier = nullptr;
    for (Soldier& s : soldiers) {
        if (!leadSoldier || (direction < 0 && s.x < leadSoldier->x) ||
            (direction > 0 && s.x > leadSoldier->x))
            leadSoldier = &s;
    }
}

// The comparison runs opposite to chooseLeadSoldier. For direction 1 the enemy with the smallest x
// wins.
void Army::chooseNearestEnemy(Army& enemy) {
    nearestEnemy = nullptr;
    for (Soldier& s : enemy.soldiers) {
        if (!nearestEnemy || (direction < 0 && s.x > nearestEnemy->x) ||
            (direction > 0 && s.x < nearestEnemy->x))
            nearestEnemy = &s;
    }
}

// Artillery counts 1 and any other class counts its health. Two soldiers of health 3 and one
// artillery man within range give 7. Without a nearest enemy the stored value is reset to 0.
int Army::measureFrontStrength() {
    frontStrength = 0;
    if (!nearestEnemy)
        return 0;
    for (const Soldier& s : soldiers) {
        if (distance(s.x, s.y, nearestEnemy->x, nearestEnemy->y) < 600.0f)
            frontStrength += s.soldierClass == Artillery ? 1 : s.health;
    }
    return frontStrength;
}

// Flags form a list through next. If the army owns no flag, rallyFlag stays null, which isBeaten
// reads.
void Army::updateRallyAndLead(world::Flag* flags) {
    rallyFlag = nullptr;
    for (world::Flag* f = flags; f; f = f->next) {
        if (f->owner != this)
            continue;
        if (!rallyFlag || (direction < 0 && f->x < rallyFlag->x) || (direction > 0 && f->x > rallyFlag->x))
            rallyFlag = f;
    }
    chooseLeadSoldier();
}

// Every flag whose owner is not this army competes. For direction 1 the smallest x wins.
void Army::updateObjectiveAndEnemy(world::Flag* flags, Army& enemy) {
    objectiveFlag = nullptr;
    for (world::Flag* f = flags; f; f = f->next) {
        if (f->owner == this)
            continue;
        if (!objectiveFlag || (direction < 0 && f->x > objectiveFlag->x) ||
            (direction > 0 && f->x < objectiveFlag->x))
            objectiveFlag = f;
    }
    chooseNearestEnemy(enemy);
}

}  // namespace battle
