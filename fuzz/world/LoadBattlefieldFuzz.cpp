// libFuzzer target: any bytes as a battlefield file. Besides running clean under the sanitizers,
// a file that loads must survive a save and load unchanged, and the terrain queries must cope
// with whatever geometry it holds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace {

std::string scratch(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/velmora-fuzz-" + std::to_string(::getpid()) + "-" +
           name;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct World {
    world::Terrain terrain;
    world::OverlayList background;
    world::OverlayList foreground;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    int load(const std::string& path) {
        return world::loadBattlefield(path, terrain, background, foreground, objects, settings);
    }
    bool save(const std::string& path) {
        return world::saveBattlefield(path, terrain, background, foreground, objects, settings);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = scratch("in.bfd");
    static const std::string first = scratch("first.bfd");
    static const std::string second = scratch("second.bfd");
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            std::abort();  // no scratch space: every run would test nothing
    }
    World w;
    const int result = w.load(input);
    if (result != world::kLoadOk) {
        if (w.terrain.vertexCount() || w.background.count() || w.foreground.count() ||
            w.objects.flagCount() || w.objects.zoneCount()) {
            std::abort();  // a failed load must leave nothing behind
        }
        return 0;
    }

    // Queries over the loaded geometry, at its own corners and across it.
    w.terrain.updateMaxX();
    w.terrain.updateMinY();
    for (const world::TerrainVertex& v : w.terrain.vertices()) {
        w.terrain.findPolygonAt(v.x + 0.5f, v.y + 0.5f, true);
        w.terrain.findAnyPolygonAt(v.x, v.y);
        w.terrain.segmentHitsTerrain(v.x, v.y - 10.0f, w.terrain.maxX, w.terrain.minY, false);
    }
    // The editor settles objects it places under the cursor, so only near the ground: from far
    // above, the steps of 2 would take millions of rounds.
    for (world::Flag& f : w.objects.flags()) {
        if (f.y > -10000.0f)
            world::MapObjects::settleOnGround(f, w.terrain);
    }

    // The writer's output reads back to the same file. A theme name that starts with a digit
    // would not (the writer glues it to the weather digits), so the writer must refuse it.
    if (!world::themeDirectoryReadsBack(w.settings.themeDirectory)) {
        if (w.save(first))
            std::abort();
        return 0;
    }
    World again;
    if (!w.save(first) || again.load(first) != world::kLoadOk || !again.save(second) ||
        readAll(first) != readAll(second)) {
        std::abort();
    }
    std::remove(first.c_str());
    std::remove(second.c_str());
    return 0;
}
