#pragma once
// Rectangles of terrain for tests that build their ground by hand.
#include "world/Terrain.h"

namespace battle::testing {

// Two triangles covering the rectangle (top-left, top-right, bottom-right and top-left,
// bottom-right, bottom-left); state 1 solid, 2 hollow, 0 behind everything.
inline void addBlock(world::Terrain& terrain, float x0, float y0, float x1, float y1,
                     int state = world::kStateSolid) {
    auto* tl = terrain.addVertex(x0, y0);
    auto* tr = terrain.addVertex(x1, y0);
    auto* br = terrain.addVertex(x1, y1);
    auto* bl = terrain.addVertex(x0, y1);
    terrain.addPolygon(tl, tr, br, 0)->state = state;
    terrain.addPolygon(tl, br, bl, 0)->state = state;
}

}  // namespace battle::testing
