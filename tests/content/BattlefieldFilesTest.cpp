#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "ContentFiles.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

using namespace content_test;

namespace {

struct Loaded {
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    int result = -1;
};

void load(const std::string& rel, Loaded& m) {
    m.result = world::loadBattlefield(dataPath(rel), m.terrain, m.back, m.front, m.objects, m.settings);
}

int countState(const world::Terrain& t, int state) {
    int n = 0;
    for (const world::TerrainPolygon* p = t.firstPolygon(); p != nullptr; p = p->next) {
        n += p->state == state ? 1 : 0;
    }
    return n;
}

// What every battlefield must offer the battle: ground everywhere, flags on open ground with
// free sky above for the parachutists, neutral flags between the starting ones.
void expectPlayable(const std::string& rel, Loaded& m) {
    SCOPED_TRACE(rel);
    load(rel, m);
    ASSERT_EQ(m.result, world::kLoadOk);
    EXPECT_TRUE(std::filesystem::exists(dataPath(m.settings.themeDirectory + "/texture0.bmp")))
        << "theme " << m.settings.themeDirectory;
    m.terrain.updateMaxX();
    const float maxX = m.terrain.maxX;
    // Half-pixel probes: the point test excludes the corner columns of each triangle.
    for (float x = 0.5f; x < maxX; x += 25) {
        EXPECT_NE(m.terrain.findPolygonAt(x, -1, true), nullptr) << "no solid ground above y = 0 at x " << x;
    }
    const int flags = m.objects.flagCount();
    EXPECT_GE(flags, 3);
    EXPECT_LE(flags, 7);
    EXPECT_GE(m.settings.alliedFlags, 1);
    EXPECT_GE(m.settings.axisFlags, 1);
    EXPECT_LT(m.settings.alliedFlags + m.settings.axisFlags, flags) << "no neutral flag between the sides";
    for (const world::Flag* f = m.objects.firstFlag(); f != nullptr; f = f->next) {
        SCOPED_TRACE("flag at x " + std::to_string(f->x));
        EXPECT_NE(m.terrain.findPolygonAt(f->x, f->y + 2, true), nullptr) << "not on solid ground";
        // Reinforcements come down at whole-pixel x within 150 px of the flag and fall in
        // steps of 5 until they stand in solid ground; none may drop through to y = 0.
        for (int dx = -150; dx < 150; ++dx) {
            float y = f->y - 30;
            while (m.terrain.findPolygonAt(f->x + float(dx), y, true) == nullptr && y < 0) {
                y += 5;
            }
            ASSERT_LT(y, 0.0f) << "a parachutist at x " << f->x + float(dx) << " falls through the ground";
        }
        for (int up = 1; up <= 450; ++up) {
            ASSERT_EQ(m.terrain.findAnyPolygonAt(f->x, f->y - float(up)), nullptr)
                << "terrain " << up << " px above";
        }
    }
    EXPECT_GT(countState(m.terrain, world::kStateSolid), 0);
    EXPECT_GT(countState(m.terrain, world::kStateHollow), 0) << "cover";
    EXPECT_GT(countState(m.terrain, world::kStateFake), 0) << "distant hills";
    EXPECT_GT(m.back.count(), 0);
    EXPECT_GT(m.front.count(), 0);
}

}  // namespace

TEST(BattlefieldFiles, MenuBattlefieldsLoadAndArePlayable) {
    for (const char* rel : {"MenuJungle.bfd", "MenuSnow.bfd", "MenuWasteland.bfd"}) {
        Loaded m;
        expectPlayable(rel, m);
    }
}

TEST(BattlefieldFiles, SkirmishBattlefieldsCoverThemesAndWeather) {
    std::vector<std::string> maps;
    for (const auto& entry : std::filesystem::directory_iterator(dataPath("Maps"))) {
        if (entry.path().extension() == ".bfd") {
            maps.push_back("Maps/" + entry.path().filename().string());
        }
    }
    EXPECT_GE(maps.size(), 6u);
    std::set<std::string> themes;
    int withZones = 0, rain = 0, snow = 0;
    for (const std::string& rel : maps) {
        Loaded m;
        expectPlayable(rel, m);
        if (m.result != world::kLoadOk) {
            continue;
        }
        EXPECT_GE(m.terrain.maxX, 3000.0f) << rel;
        EXPECT_LE(m.terrain.maxX, 8000.0f) << rel;
        themes.insert(m.settings.themeDirectory);
        withZones += m.objects.zoneCount() > 0 ? 1 : 0;
        rain += m.settings.weatherType == 1 ? 1 : 0;
        snow += m.settings.weatherType == 2 ? 1 : 0;
    }
    EXPECT_GE(themes.size(), 4u);
    EXPECT_GT(withZones, 0);
    EXPECT_GT(rain, 0);
    EXPECT_GT(snow, 0);
}
