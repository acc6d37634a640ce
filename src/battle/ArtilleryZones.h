#pragma once
// Shells the battlefield's artillery zones call down on their own.
#include "battle/Army.h"

namespace battle {

// Counts every zone's timer down; a zone whose time is up calls a shell from 850 px above a
// point within 200 px of it and waits 100 to 149 time units for the next.
void updateArtilleryZones(world::ArtilleryZone* zones, float dt, Army& army);

}  // namespace battle
