/*
 * Keeps each army's hold on the map flags and the reinforcements that arrive near them. The flags
 * form a linked list, and each flag's owner pointer is the only record of who holds it. Capture,
 * starting claims and the rally and objective choices all read or write that pointer, and the
 * army's direction decides which end of the map is its rear. Reinforcements land near the rally
 * flag, so updateRallyAndLead runs before each spawn. startBattle sets each side's limits and
 * timers, then lets the allied army claim flags before the axis army.
 */
#include "battle/Flags.h"

#include <cstdlib>

#include "audio/SoundEffects.h"
#include "world/MapObjects.h"

namespace battle {

// The rally flag is the owned flag furthest along the army's direction: the largest x when moving
// right, the smallest when moving left. With direction 0 the first owned flag in the list stays,
// and it is null when the army holds no flag.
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

// The objective is the nearest flag ahead that this army does not hold: the smallest such x when
// moving right, the largest when moving left. Enemy and unowned flags both count.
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

// Each round claims the not-held flag nearest the army's own end, so count rounds take that many
// flags from that end. A flag another army holds counts as not held and changes owner. The loop
// stops early once the army holds every flag.
void Army::claimStartingFlags(world::Flag* flags, int count) {
    for (int i = 0; i < count; ++i) {
        world::Flag* chosen = nullptr;
        for (world::Flag* f = flags; f; f = f->next) {
            if (f->owner == this)
                continue;
            if (!chosen || (direction > 0 && f->x < chosen->x) || (direction < 0 && f->x > chosen->x))
                chosen = f;
        }
        if (!chosen)
            return;
        chosen->owner = this;
    }
}

bool Army::checkFlagCapture(world::Flag* flags, const Soldier& soldier) {
    for (world::Flag* f = flags; f; f = f->next) {
        if (f->owner == this)
            continue;
        // The half-open ranges count one crossing once: moving right from 99 to 101 past a flag at
        // 100 captures it, while a soldier standing at x = 100 without moving captures nothing.
        bool crossed = (soldier.previousX < f->x && f->x <= soldier.x) ||
                       (soldier.x <= f->x && f->x < soldier.previousX);
        if (!crossed)
            continue;
        f->owner = this;
        if (sounds_)
            sounds_->flagCapture.play(f->x, f->y, true);
        // Only the first crossed flag is taken per call.
        return true;
    }
    return false;
}

Soldier* Army::spawnReinforcements(float dt, world::Flag* flags) {
    reinforcementTimer -= dt;
    if (reinforcementTimer > 0.0f)
        return nullptr;
    updateRallyAndLead(flags);
    // Without a flag the timer stays run out, so the side tries again every frame.
    if (!rallyFlag)
        return nullptr;
    Soldier* last = nullptr;
    for (int i = 0; i < 2; ++i) {
        // At the cap a slot is skipped, yet the timer is still reset below, so a full army waits a
        // whole interval.
        if (soldierCount() >= maxSoldiers)
            continue;
        // Classes run 0..3; an Artillery draw is redrawn among 0..2 when the army already has an
        // Artillery soldier.
        int cls = std::rand() % 4;
        if (cls == Artillery) {
            for (const Soldier& s : soldiers) {
                if (s.soldierClass == Artillery) {
                    cls = std::rand() % 3;
                    break;
                }
            }
        }
        // The height is drawn before the side offset.
        int dy = std::rand() % 150;
        int dx = std::rand() % 300;
        // He lands from 150 px left to 149 px right of the flag, and 301 to 450 px above it.
        Soldier& s = addSoldier(rallyFlag->x - 150.0f + static_cast<float>(dx),
                                rallyFlag->y - 450.0f + static_cast<float>(dy));
        applyClass(s, cls);
        last = &s;
    }
    // With the interval 800, the next wave comes after 750 to 849 time units.
    reinforcementTimer = reinforcementInterval - 50.0f + static_cast<float>(std::rand() % 100);
    return last;
}

void startBattle(Army& allied, Army& axis, Side playerSide, Difficulty difficulty, world::Flag* flags,
                 int alliedStartingFlags, int axisStartingFlags) {
    Army& player = playerSide == Side::Allied ? allied : axis;
    Army& computer = playerSide == Side::Allied ? axis : allied;
    player.maxSoldiers = computer.maxSoldiers = 3;
    player.reinforcementInterval = computer.reinforcementInterval = 800.0f;
    if (difficulty == Difficulty::Easy) {
        player.maxSoldiers = 4;
        player.reinforcementInterval = 750.0f;
    } else if (difficulty == Difficulty::Hard) {
        computer.maxSoldiers = 4;
    }
    // Both sides get their first wave after 300 time units, whatever the difficulty.
    for (Army* army : {&allied, &axis}) {
        army->reinforcementTimer = 300.0f;
        army->losses = 0;
    }
    allied.claimStartingFlags(flags, alliedStartingFlags);
    axis.claimStartingFlags(flags, axisStartingFlags);
}

void updateArtilleryZones(world::ArtilleryZone* zones, float dt, Army& army) {
    for (world::ArtilleryZone* z = zones; z; z = z->next) {
        z->strikeTimer -= dt;
        if (z->strikeTimer > 0.0f)
            continue;
        // A shell from 850 px above, falling straight down.
        float shellX = z->x - 200.0f + static_cast<float>(std::rand() % 400);
        army.throwBomb(shellX, z->y - 850.0f, 0.0f, Shell, 270.0f, 0.0f);
        // The next shell falls in 100 to 149 time units.
        z->strikeTimer = static_cast<float>(std::rand() % 50 + 100);
    }
}

}  // namespace battle
