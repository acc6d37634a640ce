// Flags and reinforcements: the starting flags, flag capture and the waves that land at the
// rally flag.
#include "battle/Army.h"

#include <cstdlib>

#include "audio/SoundEffects.h"
#include "world/MapObjects.h"

namespace battle {

// Each round claims the unowned flag with the lowest x if direction is positive, the highest if
// negative, or the first unowned one if zero; it stops early once every flag is owned. Flags at
// 100, 500 and 900 with direction 1 and count 2 claim 100, then 500.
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
        // The test is half-open, so the move must end on or past the flag. A move right from 90 to
        // 100 takes a flag at 100, but a soldier who starts on the flag and walks off does not.
        // Only x is compared.
        bool crossed = (soldier.previousX < f->x && f->x <= soldier.x) ||
                       (soldier.x <= f->x && f->x < soldier.previousX);
        if (!crossed)
            continue;
        f->owner = this;
        if (sounds_)
            sounds_->flagCapture.play(f->x, f->y, true);
        return true;
    }
    return false;
}

// Returns the last soldier added, or null if the timer is still running, there is no rally flag or
// the army is full.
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
        if (soldierCount() >= maxSoldiers)
            continue;
        // If Artillery is drawn while the army already has one, the class is drawn once more from
        // 0 to 2.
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
        // The soldier lands between x-150 and x+149 of the flag and 301 to 450 px above it; dx 0
        // with dy 0 gives (x-150, y-450).
        Soldier& s = addSoldier(rallyFlag->x - 150.0f + static_cast<float>(dx),
                                rallyFlag->y - 450.0f + static_cast<float>(dy));
        applyClass(s, cls);
        last = &s;
    }
    // The timer is reset even when no soldier was added, to between the interval minus 50 and plus
    // 49.
    reinforcementTimer = reinforcementInterval - 50.0f + static_cast<float>(std::rand() % 100);
    return last;
}

}  // namespace battle
