#include <gtest/gtest.h>

#include <algorithm>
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
    m.terrain.updateMaxX();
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
    std::sort(maps.begin(), maps.end());
    const std::vector<std::string> shipped = {
        "Maps/Ashfields.bfd",  "Maps/DeadCity.bfd",    "Maps/Farmstead.bfd",   "Maps/FrozenPass.bfd",
        "Maps/Hedgerows.bfd",  "Maps/HillAssault.bfd", "Maps/JungleRidge.bfd", "Maps/Monsoon.bfd",
        "Maps/NarrowPass.bfd", "Maps/NightSnow.bfd",   "Maps/OldTown.bfd",     "Maps/RiverCrossing.bfd",
        "Maps/TrenchLine.bfd", "Maps/Tundra.bfd"};
    EXPECT_EQ(maps, shipped);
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
    EXPECT_GE(themes.size(), 5u);
    EXPECT_GT(withZones, 0);
    EXPECT_GT(rain, 0);
    EXPECT_GT(snow, 0);
}

namespace {

// Height of the ground's surface at x: the first free point going up from the floor, so floors
// and rock above the ground do not count.
float groundTop(const world::Terrain& t, float x) {
    float y = -1;
    while (y > -3000 && t.findPolygonAt(x, y, true) != nullptr) {
        y -= 1;
    }
    return y;
}

// How far above the ground at x the next solid terrain begins, looked for up to 300 px.
float headroom(const world::Terrain& t, float x) {
    const float g = groundTop(t, x);
    for (float up = 1; up <= 300; ++up) {
        if (t.findPolygonAt(x, g - up, true) != nullptr) {
            return up;
        }
    }
    return 1e9f;
}

float flagY(const Loaded& m, int index) {
    const world::Flag* f = m.objects.firstFlag();
    for (int k = 0; k < index && f != nullptr; ++k) {
        f = f->next;
    }
    return f != nullptr ? f->y : 0.0f;
}

}  // namespace

// What each battlefield is named for is really there.
TEST(BattlefieldFiles, BattlefieldsHaveTheirCharacter) {
    {
        Loaded m;
        load("Maps/RiverCrossing.bfd", m);
        ASSERT_EQ(m.result, world::kLoadOk);
        const float mid = m.terrain.maxX / 2 + 0.5f;
        // The river bed lies well below the banks either side, and shells fall on the crossing.
        EXPECT_GT(groundTop(m.terrain, mid) - groundTop(m.terrain, mid - 420), 80.0f);
        EXPECT_GE(m.objects.zoneCount(), 3);
    }
    {
        Loaded m;
        load("Maps/OldTown.bfd", m);
        ASSERT_EQ(m.result, world::kLoadOk);
        EXPECT_EQ(m.settings.themeDirectory, "Graphics/town");
        // Somewhere a man on the street has a solid floor above him and hollow walls beside him.
        int roofedStreet = 0;
        for (float x = 0.5f; x < m.terrain.maxX; x += 10) {
            roofedStreet += headroom(m.terrain, x) < 150 ? 1 : 0;
        }
        EXPECT_GT(roofedStreet, 40);
        EXPECT_GT(countState(m.terrain, world::kStateHollow), 20) << "rooms";
    }
    {
        Loaded m;
        load("Maps/HillAssault.bfd", m);
        ASSERT_EQ(m.result, world::kLoadOk);
        // The Axis end stands far above the Allied one.
        EXPECT_LT(flagY(m, m.objects.flagCount() - 1), flagY(m, 0) - 250.0f);
    }
    {
        Loaded m;
        load("Maps/NightSnow.bfd", m);
        ASSERT_EQ(m.result, world::kLoadOk);
        EXPECT_EQ(m.settings.weatherType, 2);
        const std::uint32_t sky = m.settings.backgroundColour;
        EXPECT_LT(((sky >> 16) & 255) + ((sky >> 8) & 255) + (sky & 255), 3u * 128u) << "a dark sky";
    }
    {
        Loaded m;
        load("Maps/NarrowPass.bfd", m);
        ASSERT_EQ(m.result, world::kLoadOk);
        // Rock overhangs: solid rock within 150 px above the path, with room to walk beneath.
        int overhung = 0;
        for (float x = 0.5f; x < m.terrain.maxX; x += 10) {
            const float room = headroom(m.terrain, x);
            if (room < 150) {
                ++overhung;
                EXPECT_GE(room, 90) << "too low at " << x;
            }
        }
        EXPECT_GT(overhung, 40);
    }
    {
        Loaded m;
        load("Maps/TrenchLine.bfd", m);
        ASSERT_EQ(m.result, world::kLoadOk);
        // A trench is a drop of more than 30 px within 20 px; count them.
        int trenches = 0;
        bool inTrench = false;
        for (float x = 0.5f; x < m.terrain.maxX; x += 4) {
            const bool deep = groundTop(m.terrain, x) - groundTop(m.terrain, x - 20) > 30;
            trenches += deep && !inTrench ? 1 : 0;
            inTrench = deep;
        }
        EXPECT_GE(trenches, 8);
    }
}
