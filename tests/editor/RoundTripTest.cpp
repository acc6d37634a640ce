// A battlefield built through the editor's own frames is what the game reads, and the game's
// battle is fought on it.
#include <fstream>
#include <iterator>

#include "EditorRig.h"
#include "Simulation.h"
#include "world/BattlefieldFile.h"

namespace editor_test {
namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void scrollRight(Rig& rig, int units) {
    rig.keyboard.press(units > 0 ? vk::Right : vk::Left);
    for (int i = 0; i < std::abs(units); ++i)
        rig.frame(20);
    rig.keyboard.releaseAll();
}

// Ground from x 0 to 900 with its top at y = -100, a fake hillock on it, a flag for each side,
// an artillery zone, an overlay on each layer, a blue-tinted sky and snow.
void buildBattlefield(Rig& rig) {
    rig.holdItem(rig.panel().red, 10, true);  // vertex colour 0xFFE1FFFF
    for (auto [x, y] :
         {std::pair{0, -100}, {500, -100}, {500, 0}, {0, 0}, {150, -100}, {250, -180}, {350, -100}})
        rig.clickWorld(static_cast<float>(x), static_cast<float>(y));
    scrollRight(rig, 40);  // 400 pixels
    rig.clickWorld(900, -100);
    rig.clickWorld(900, 0);

    rig.tab(Rig::kPolygons);
    rig.clickItem(rig.panel().linkVertices);
    for (auto [x, y] : {std::pair{500, -100}, {900, -100}, {900, 0}, {500, -100}, {900, 0}, {500, 0}})
        rig.clickWorld(static_cast<float>(x), static_cast<float>(y));
    scrollRight(rig, -40);
    rig.clickItem(rig.panel().texture);  // texture 1 with grass for the first part
    rig.clickItem(rig.panel().grass);
    rig.clickItem(rig.panel().linkVertices);
    for (auto [x, y] : {std::pair{0, -100}, {500, -100}, {500, 0}, {0, -100}, {500, 0}, {0, 0}})
        rig.clickWorld(static_cast<float>(x), static_cast<float>(y));
    rig.clickItem(rig.panel().grass);
    rig.clickItem(rig.panel().polygonState);  // hollow
    rig.clickItem(rig.panel().polygonState);  // fake
    rig.clickItem(rig.panel().linkVertices);
    for (auto [x, y] : {std::pair{150, -100}, {250, -180}, {350, -100}})
        rig.clickWorld(static_cast<float>(x), static_cast<float>(y));

    rig.tab(Rig::kObjects);
    rig.clickWorld(100, -300);  // flag
    rig.clickItem(rig.panel().object);
    rig.clickWorld(450, -300);  // zone
    rig.clickItem(rig.panel().object);
    scrollRight(rig, 40);
    rig.clickWorld(800, -300);  // flag
    scrollRight(rig, -40);

    rig.tab(Rig::kOverlays);
    rig.clickItem(rig.panel().image);
    rig.clickItem(rig.panel().image);  // image 3
    rig.clickWorld(300, -200);
    rig.clickItem(rig.panel().layer);
    rig.clickItem(rig.panel().image);  // image 4
    rig.clickWorld(560, -150);
    rig.clickItem(rig.panel().weather);  // snow

    rig.tab(Rig::kFile);
    rig.holdItem(rig.panel().backgroundBlue, 10, true);  // sky 0xFFFFFFE1
}

TEST(EditorRoundTrip, ABattlefieldBuiltInTheEditorIsReadAndFoughtByTheGame) {
    Rig rig(800, 600);
    buildBattlefield(rig);
    rig.clickItem(rig.panel().saveMap);
    rig.type("Made");
    rig.tap(vk::Return);
    ASSERT_EQ(rig.lastLog(), "Map saved");

    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    ASSERT_EQ(world::loadBattlefield("Made.bfd", terrain, back, front, objects, settings), world::kLoadOk);

    // Vertices in creation order, with the chosen colour.
    const std::vector<std::pair<float, float>> corners = {{0, -100},   {500, -100}, {500, 0},
                                                          {0, 0},      {150, -100}, {250, -180},
                                                          {350, -100}, {900, -100}, {900, 0}};
    ASSERT_EQ(terrain.vertexCount(), static_cast<int>(corners.size()));
    for (int i = 0; i < terrain.vertexCount(); ++i) {
        const auto* v = terrain.vertexAt(i + 1);  // positions count from 1
        EXPECT_FLOAT_EQ(v->x, corners[static_cast<std::size_t>(i)].first) << i;
        EXPECT_FLOAT_EQ(v->y, corners[static_cast<std::size_t>(i)].second) << i;
        EXPECT_EQ(v->colour, 0xFFE1FFFFu);
    }
    struct Expected {
        int a, b, c, texture;
        bool grass;
        int state;
    };
    const Expected polygons[] = {{1, 7, 8, 0, false, 1},
                                 {1, 8, 2, 0, false, 1},
                                 {0, 1, 2, 1, true, 1},
                                 {0, 2, 3, 1, true, 1},
                                 {4, 5, 6, 1, false, 0}};
    ASSERT_EQ(terrain.polygonCount(), 5);
    int i = 0;
    for (const auto& p : terrain.polygons()) {
        const Expected& e = polygons[i++];
        EXPECT_EQ(terrain.vertexPosition(p.vertex[0]) - 1, e.a) << i;
        EXPECT_EQ(terrain.vertexPosition(p.vertex[1]) - 1, e.b) << i;
        EXPECT_EQ(terrain.vertexPosition(p.vertex[2]) - 1, e.c) << i;
        EXPECT_EQ(p.textureSlot, e.texture) << i;
        EXPECT_EQ(p.grass, e.grass) << i;
        EXPECT_EQ(p.state, e.state) << i;
    }
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.first()->imageSlot, 3);
    EXPECT_FLOAT_EQ(back.first()->x, 300.0f);
    ASSERT_EQ(front.count(), 1);
    EXPECT_EQ(front.first()->imageSlot, 4);
    EXPECT_FLOAT_EQ(front.first()->y, -150.0f);
    ASSERT_EQ(objects.flagCount(), 2);
    EXPECT_FLOAT_EQ(objects.firstFlag()->x, 100.0f);
    EXPECT_FLOAT_EQ(objects.firstFlag()->y, -98.0f);  // the first step of 2 inside the ground
    EXPECT_FLOAT_EQ(objects.firstFlag()->next->x, 800.0f);
    ASSERT_EQ(objects.zoneCount(), 1);
    EXPECT_FLOAT_EQ(objects.firstZone()->x, 450.0f);
    EXPECT_EQ(settings.backgroundColour, 0xFFFFFFE1u);
    EXPECT_EQ(settings.weatherType, 2);
    EXPECT_EQ(settings.alliedFlags, 1);
    EXPECT_EQ(settings.axisFlags, 1);
    EXPECT_EQ(settings.themeDirectory, "Graphics/default");

    // The game's battle on it: both sides come down, fire and walk.
    battlesim::Simulation sim;
    ASSERT_EQ(sim.load("Made.bfd", battle::Side::Allied, battle::Difficulty::Hard, 7), world::kLoadOk);
    for (int frame = 0; frame < 3000; ++frame) {
        sim.step(1.0f);
        sim.watchFrame(1.0f);
    }
    EXPECT_GT(sim.watch().alliedShots, 0);
    EXPECT_GT(sim.watch().axisShots, 0);
    EXPECT_GT(sim.watch().alliedWalked + sim.watch().axisWalked, 0.0);
    EXPECT_EQ(sim.watch().insideTerrain, 0);

    // Loaded again and saved under another name, it comes out byte for byte the same.
    rig.clickItem(rig.panel().newMap);
    rig.clickItem(rig.panel().loadMap);
    rig.tap(vk::Return);
    ASSERT_EQ(rig.lastLog(), "Map loaded");
    rig.clickItem(rig.panel().saveMap);
    rig.type("Again");
    rig.tap(vk::Return);
    ASSERT_EQ(rig.lastLog(), "Map saved");
    EXPECT_EQ(bytesOf("Made.bfd"), bytesOf("MadeAgain.bfd"));
}

}  // namespace
}  // namespace editor_test
