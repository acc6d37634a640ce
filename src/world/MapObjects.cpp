/*
 * Places, picks, draws and drops flags and artillery zones held in two owning lists. Picking and
 * drawing share the standing box: the image's bottom centre sits on the object's point. Each of
 * them does nothing while the matching image pointer is unset.
 */
#include "world/MapObjects.h"

#include <cstdlib>
#include <memory>

#include "world/Overlays.h"
#include "world/Terrain.h"

namespace world {
namespace {

void settle(float x, float& y, const Terrain& terrain) {
    // Stops at the first y inside any polygon, fake ones included, or once y is no longer
    // negative, so an object already at y >= 0 is never moved. Example: y = -5 steps to -3, then
    // -1, then 1 and stops there.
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

Flag* MapObjects::findFlagAt(float x, float y) const {
    if (!flagImage)
        return nullptr;
    Flag* found = nullptr;
    // Every flag is tested and the last hit is kept. That flag comes later in the list, so it is
    // drawn after the others and lies on top.
    for (Flag& f : flags_) {
        if (insideStandingBox(x, y, f.x, f.y, flagImage->width(), flagImage->height()))
            found = &f;
    }
    return found;
}

ArtilleryZone* MapObjects::findZoneAt(float x, float y) const {
    if (!zoneImage)
        return nullptr;
    ArtilleryZone* found = nullptr;
    for (ArtilleryZone& z : zones_) {
        if (insideStandingBox(x, y, z.x, z.y, zoneImage->width(), zoneImage->height()))
            found = &z;
    }
    return found;
}

void MapObjects::drawStanding(Image& image, float x, float y, float camX, float camY, std::uint32_t colour) {
    // The half width is an integer, so a 31-pixel image gets 15 and its left edge is drawn at x -
    // 15.
    const int hw = image.width() / 2;
    image.draw(x - static_cast<float>(hw) - camX, y - static_cast<float>(image.height()) - camY, false,
               colour);
}

void MapObjects::drawFlags(float camX, float camY) {
    if (!flagImage)
        return;
    for (const Flag& f : flags_)
        drawStanding(*flagImage, f.x, f.y, camX, camY, 0xFFFFFFFFu);
}

void MapObjects::drawZones(float camX, float camY) {
    if (!zoneImage)
        return;
    for (const ArtilleryZone& z : zones_)
        drawStanding(*zoneImage, z.x, z.y, camX, camY, 0xFFFFFFFFu);
}

void MapObjects::settleOnGround(Flag& flag, const Terrain& terrain) {
    settle(flag.x, flag.y, terrain);
}

void MapObjects::settleOnGround(ArtilleryZone& zone, const Terrain& terrain) {
    settle(zone.x, zone.y, terrain);
}

}  // namespace world
