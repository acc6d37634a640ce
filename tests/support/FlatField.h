#pragma once
// A battlefield file of flat solid ground, written with the game's own writer: from x 0 to
// `width`, its surface at y = -depth, one flag `flagInset` in from each end.
#include <string>

#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace testsupport {

inline bool writeFlatField(const std::string& path, float width, float depth, float flagInset,
                           const world::BattlefieldSettings& settings = {}) {
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    auto* a = terrain.addVertex(0, -depth);
    auto* b = terrain.addVertex(width, -depth);
    auto* c = terrain.addVertex(width, 0);
    auto* d = terrain.addVertex(0, 0);
    terrain.addPolygon(a, b, c, 0);
    terrain.addPolygon(a, c, d, 0);
    objects.addFlag(flagInset, -depth);
    objects.addFlag(width - flagInset, -depth);
    return world::saveBattlefield(path, terrain, back, front, objects, settings);
}

}  // namespace testsupport
