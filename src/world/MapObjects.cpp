#include "world/MapObjects.h"

#include <cstdlib>
#include <memory>

#include "world/Terrain.h"

namespace world {
namespace {

void settle(float x, float& y, const Terrain& terrain) {
    while (!terrain.findAnyPolygonAt(x, y) && y < 0) {
        const float lower = static_cast<float>(y + 2.0);
        if (lower == y)
            break;  // too far out for a step of 2 to move it
        y = lower;
    }
}

}  // namespace

Flag* MapObjects::addFlag(float x, float y) {
    auto flag = std::make_unique<Flag>();
    flag->x = x;
    flag->y = y;
    return flags_.append(std::move(flag));
}

ArtilleryZone* MapObjects::addZone(float x, float y) {
    auto zone = std::make_unique<ArtilleryZone>();
    zone->x = x;
    zone->y = y;
    zone->strikeTimer = static_cast<float>(std::rand() % 100);
    return zones_.append(std::move(zone));
}

void MapObjects::settleOnGround(Flag& flag, const Terrain& terrain) {
    settle(flag.x, flag.y, terrain);
}

void MapObjects::settleOnGround(ArtilleryZone& zone, const Terrain& terrain) {
    settle(zone.x, zone.y, terrain);
}

}  // namespace world
