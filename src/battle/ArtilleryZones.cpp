/*
 * Counts down each artillery zone. When a zone runs out, the army drops one shell from 850 px
 * above a random x within 200 px of the zone, and the zone rearms for 100 to 149.
 */
#include "battle/ArtilleryZones.h"

#include <cstdlib>

#include "world/MapObjects.h"

namespace battle {

void updateArtilleryZones(world::ArtilleryZone* zones, float dt, Army& army) {
    for (world::ArtilleryZone* z = zones; z; z = z->next) {
        z->strikeTimer -= dt;
        if (z->strikeTimer > 0.0f)
            continue;
        // A shell from 850 px above, falling straight down.
        float shellX = z->x - 200.0f + static_cast<float>(std::rand() % 400);
        army.throwBomb(shellX, z->y - 850.0f, 0.0f, Shell, 270.0f, 0.0f);
        z->strikeTimer = static_cast<float>(std::rand() % 50 + 100);
    }
}

}  // namespace battle
