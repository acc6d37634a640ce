/*
 * Runs sanity checks over a map and returns one message per problem, empty when none is found. It
 * checks that each side starts with a flag and that the flag counts match the flags placed. It
 * checks that flags and zones stand on ground and out of solid terrain, and that each flag has
 * solid terrain beneath it. It reports vertices in no polygon, near-zero-area polygons and terrain
 * narrower than the screen. The placement checks stop at the first failing item; the vertex and
 * polygon checks count every case and report the first.
 */
#include "editor/MapCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "editor/Messages.h"

namespace editor {
namespace {

// Half the cross product of two edges: the triangle's area in square pixels.
double area(const world::TerrainPolygon& p) {
    const double ax = p.vertex[1]->x - p.vertex[0]->x, ay = p.vertex[1]->y - p.vertex[0]->y;
    const double bx = p.vertex[2]->x - p.vertex[0]->x, by = p.vertex[2]->y - p.vertex[0]->y;
    // Corners (0,0), (10,0) and (0,5) give |10·5 - 0·0| / 2 = 25.
    return std::fabs(ax * by - ay * bx) / 2.0;
}

// Which flags each side owns when a battle starts: the Allied side takes its count from the
// left, then the Axis side its count from the right, also taking Allied flags if it must.
void startingOwners(const std::vector<const world::Flag*>& flags, int allied, int axis, int& alliedHeld,
                    int& axisHeld) {
    // One owner per flag, by index in flags.
    std::vector<int> owner(flags.size(), 0);  // 0 neutral, 1 Allied, 2 Axis
    auto claim = [&](int side, int count, bool fromLeft) {
        for (int n = 0; n < count; ++n) {
            int chosen = -1;
            for (std::size_t i = 0; i < flags.size(); ++i) {
                if (owner[i] == side)
                    continue;
                // Picks the leftmost, or the rightmost, flag this side does not yet own; on equal
                // x the earlier index stays. Axis may take Allied flags: with flags at 100, 200
                // and 300 and counts 2 and 2, Allied takes 100 and 200, then Axis takes 300 and
                // 200, leaving Allied 1 and Axis 2.
                if (chosen < 0 || (fromLeft && flags[i]->x < flags[static_cast<std::size_t>(chosen)]->x) ||
                    (!fromLeft && flags[i]->x > flags[static_cast<std::size_t>(chosen)]->x))
                    chosen = static_cast<int>(i);
            }
            // Every flag already belongs to this side, e.g. an Allied count of 5 with only 3
            // flags.
            if (chosen < 0)
                return;
            owner[static_cast<std::size_t>(chosen)] = side;
        }
    };
    claim(1, allied, true);
    claim(2, axis, false);
    alliedHeld = axisHeld = 0;
    for (int o : owner) {
        alliedHeld += o == 1;
        axisHeld += o == 2;
    }
}

// A flag or zone stands right: on the ground (the point inside some polygon, or on the ground
// line), and not buried (a little above it is free of solid terrain).
const char* placementProblem(const world::Terrain& terrain, float x, float y) {
    // Negative y lies above the ground line; a point there is in the air unless some polygon
    // contains it, and a point at y 0 or below the line never is.
    if (y < 0.0f && !terrain.findAnyPolygonAt(x, y))
        return "in the air";
    // Probes 6 pixels toward negative y from the point.
    if (terrain.findPolygonAt(x, y - 6.0f, true))
        return "inside solid terrain";
    return nullptr;
}

bool solidGroundBelow(const world::Terrain& terrain, float x, float y, float top) {
    // Nothing lies above the highest vertex: start there when the flag is higher still.
    for (float probe = std::max(y, top - 2.0f); probe <= 0.0f; probe += 2.0f) {
        if (terrain.findPolygonAt(x, probe, true))
            return true;
        // Far from 0, adding 2 no longer changes the float, and the loop would never end.
        if (probe + 2.0f == probe)
            break;
    }
    return false;
}

}  // namespace

std::vector<std::string> checkMap(const EditorMap& map, const MapValues& values, int screenWidth) {
    std::vector<std::string> out;
    std::vector<const world::Flag*> flags;
    for (const world::Flag& f : map.objects.flags())
        flags.push_back(&f);
    const int flagCount = static_cast<int>(flags.size());

    int alliedHeld = 0, axisHeld = 0;
    startingOwners(flags, values.alliedFlags, values.axisFlags, alliedHeld, axisHeld);
    if (values.alliedFlags > 0 && alliedHeld == 0)
        out.push_back("Check: the Allied side starts with no flag");
    if (values.axisFlags > 0 && axisHeld == 0)
        out.push_back("Check: the Axis side starts with no flag");
    // Compares the configured counts with the flags actually placed, e.g. 2 + 2 against 3 flags.
    if (values.alliedFlags + values.axisFlags != flagCount)
        out.push_back(formatMessage("Check: flag counts %d + %d but %d flags on the map", values.alliedFlags,
                                    values.axisFlags, flagCount));

    for (const world::Flag* f : flags) {
        if (const char* problem = placementProblem(map.terrain, f->x, f->y)) {
            out.push_back(formatMessage("Check: flag at x %ld y%ld is %s", logCoordinate(f->x),
                                        logCoordinate(f->y), problem));
            break;
        }
    }
    for (const world::ArtilleryZone& z : map.objects.zones()) {
        if (const char* problem = placementProblem(map.terrain, z.x, z.y)) {
            out.push_back(formatMessage("Check: artillery zone at x %ld y%ld is %s", logCoordinate(z.x),
                                        logCoordinate(z.y), problem));
            break;
        }
    }
    // top starts at 0, so probes never begin below the ground line.
    float top = 0.0f;
    for (const world::TerrainVertex& v : map.terrain.vertices())
        top = std::min(top, v.y);
    for (const world::Flag* f : flags) {
        if (!solidGroundBelow(map.terrain, f->x, f->y, top)) {
            out.push_back(formatMessage("Check: no solid ground under the flag at x %ld y%ld",
                                        logCoordinate(f->x), logCoordinate(f->y)));
            break;
        }
    }

    std::unordered_set<const world::TerrainVertex*> used;
    for (const world::TerrainPolygon& p : map.terrain.polygons())
        used.insert(p.vertex, p.vertex + 3);
    int unused = 0;
    const world::TerrainVertex* firstUnused = nullptr;
    for (const world::TerrainVertex& v : map.terrain.vertices()) {
        if (!used.count(&v)) {
            ++unused;
            if (!firstUnused)
                firstUnused = &v;
        }
    }
    if (firstUnused)
        out.push_back(formatMessage("Check: %d vertices in no polygon, first at x %ld y%ld", unused,
                                    logCoordinate(firstUnused->x), logCoordinate(firstUnused->y)));

    int slivers = 0;
    const world::TerrainPolygon* firstSliver = nullptr;
    for (const world::TerrainPolygon& p : map.terrain.polygons()) {
        // Under one square pixel counts as almost no area.
        if (area(p) < 1.0) {
            ++slivers;
            if (!firstSliver)
                firstSliver = &p;
        }
    }
    if (firstSliver)
        out.push_back(formatMessage("Check: %d polygons with almost no area, first at x %ld y%ld", slivers,
                                    logCoordinate(firstSliver->vertex[0]->x),
                                    logCoordinate(firstSliver->vertex[0]->y)));

    // maxX starts at 0, so a map with no vertices is reported as 0 pixels wide.
    float maxX = 0.0f;
    for (const world::TerrainVertex& v : map.terrain.vertices())
        maxX = std::max(maxX, v.x);
    if (maxX < static_cast<float>(screenWidth))
        out.push_back(
            formatMessage("Check: the battlefield is %ld pixels wide, narrower than the screen (%d)",
                          logCoordinate(maxX), screenWidth));
    return out;
}

}  // namespace editor
