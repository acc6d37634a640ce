// The skirmish screen's preview of the chosen battlefield, drawn through whole frames on the
// recording device.
#include <cstdlib>
#include <fstream>

#include "GameRig.h"
#include "shell/MapPreview.h"

using game_test::Rig;
using platform::testing::DrawCall;
using platform::testing::FakeTexture;

namespace {

constexpr const char* kTheme = "Graphics/preview";

// 2000 wide: solid ground 100 deep with grass on its first triangle, a fake hill behind, a hollow
// wall, three flags (one starts with each side, the middle one free) and one artillery zone.
void writePreviewField(const std::string& path) {
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    auto* a = terrain.addVertex(0, -100);
    auto* b = terrain.addVertex(2000, -100);
    auto* c = terrain.addVertex(2000, 0);
    auto* d = terrain.addVertex(0, 0);
    terrain.addPolygon(a, b, c, 0)->grass = true;
    terrain.addPolygon(a, c, d, 0);
    auto* h1 = terrain.addVertex(600, -100);
    auto* h2 = terrain.addVertex(900, -300);
    auto* h3 = terrain.addVertex(1200, -100);
    terrain.addPolygon(h1, h2, h3, 1)->state = world::kStateFake;
    auto* w1 = terrain.addVertex(1400, -100);
    auto* w2 = terrain.addVertex(1440, -100);
    auto* w3 = terrain.addVertex(1420, -140);
    terrain.addPolygon(w1, w2, w3, 2)->state = world::kStateHollow;
    // Listed out of order: the starting sides go by position, not by the list.
    objects.addFlag(1900, -100);
    objects.addFlag(100, -100);
    objects.addFlag(1000, -100);
    objects.addZone(700, -100);
    world::BattlefieldSettings settings;
    settings.backgroundColour = 0xFF102030u;
    settings.weatherType = 2;
    settings.themeDirectory = kTheme;
    ASSERT_TRUE(world::saveBattlefield(path, terrain, back, front, objects, settings));
}

std::vector<DrawCall> drawsOf(const Rig& rig, const std::string& path) {
    return rig.drawsOf(path);
}

int indexOfFirst(const Rig& rig, const std::string& path) {
    const auto& draws = rig.graphics.lastDevice->draws;
    for (std::size_t i = 0; i < draws.size(); ++i) {
        auto* t = dynamic_cast<const FakeTexture*>(draws[i].state.texture);
        if (t && t->path == path)
            return static_cast<int>(i);
    }
    return -1;
}

bool hasCorner(const DrawCall& call, float x, float y) {
    for (const platform::Vertex& v : call.vertices) {
        if (std::abs(v.x - x) < 1e-3f && std::abs(v.y - y) < 1e-3f)
            return true;
    }
    return false;
}

void openSkirmish(Rig& rig) {
    rig.clickItem(rig.game->menus().title, rig.game->menus().titleSkirmish);
    rig.frame();
}

}  // namespace

TEST(MapPreview, DrawsTheChosenBattlefieldsTerrainFlagsAndZonesInTheBox) {
    Rig rig;
    writePreviewField("Maps/Alpha.bfd");
    rig.start();
    openSkirmish(rig);
    const shell::PreviewBox box = shell::previewBoxBeside(rig.game->menus().skirmish, 640, 480);
    // 640 wide: no room right of the panel, so the box is under it, a third of the width.
    EXPECT_FLOAT_EQ(box.width, 213.0f);
    EXPECT_FLOAT_EQ(box.x, 213.0f);
    EXPECT_GE(box.y, rig.game->menus().skirmish.y + rig.game->menus().skirmish.height);

    // From x 0 to 2000 across the box; from 40 above the hill's top (-300) to the ground's bottom
    // (0) it would be 340 * 0.1065 high, which fits, so the width sets the scale.
    const float s = box.width / 2000.0f;
    auto sx = [&](float x) { return box.x + x * s; };
    auto sy = [&](float y) { return box.y + box.height + y * s; };

    const std::string tex0 = std::string(kTheme) + "/texture0.bmp";
    const auto ground = drawsOf(rig, tex0);
    ASSERT_EQ(ground.size(), 1u);  // both ground triangles in one draw
    EXPECT_EQ(ground[0].type, platform::Primitive::TriangleList);
    EXPECT_EQ(ground[0].primitives, 2);
    for (auto [x, y] : {std::pair{0.0f, -100.0f}, {2000.0f, -100.0f}, {2000.0f, 0.0f}, {0.0f, 0.0f}})
        EXPECT_TRUE(hasCorner(ground[0], sx(x), sy(y))) << x << "," << y;
    // Texture coordinates in world pixels over the texture's size, as the battle has them.
    EXPECT_FLOAT_EQ(ground[0].vertices[1].u, 2000.0f / 32.0f);
    EXPECT_FLOAT_EQ(ground[0].vertices[1].v, -100.0f / 32.0f);

    const auto hill = drawsOf(rig, std::string(kTheme) + "/texture1.bmp");
    ASSERT_EQ(hill.size(), 1u);
    EXPECT_TRUE(hasCorner(hill[0], sx(900), sy(-300)));
    const auto wall = drawsOf(rig, std::string(kTheme) + "/texture2.bmp");
    ASSERT_EQ(wall.size(), 1u);
    EXPECT_TRUE(hasCorner(wall[0], sx(1420), sy(-140)));
    const auto grass = drawsOf(rig, std::string(kTheme) + "/ov00.bmp");
    ASSERT_EQ(grass.size(), 1u);
    EXPECT_EQ(grass[0].primitives, 2);

    // Flags at 40 % size standing on their points, the leftmost Allied, the rightmost Axis.
    std::vector<DrawCall> flags;
    for (const DrawCall& d : drawsOf(rig, "Graphics/flag.bmp")) {
        if (std::abs((d.vertices[1].x - d.vertices[0].x) - 32.0f * 0.4f) < 1e-3f)
            flags.push_back(d);
    }
    ASSERT_EQ(flags.size(), 3u);
    const std::map<float, std::uint32_t> expected = {
        {100.0f, shell::kAlliedTeamColour}, {1000.0f, 0xFFFFFFFFu}, {1900.0f, shell::kAxisTeamColour}};
    for (const DrawCall& f : flags) {
        const float footX = (f.vertices[0].x + f.vertices[1].x) / 2;
        const float footY = f.vertices[2].y;
        EXPECT_NEAR(footY, sy(-100), 1e-3f);
        bool matched = false;
        for (const auto& [x, colour] : expected) {
            if (std::abs(footX - sx(x)) < 1e-3f) {
                EXPECT_EQ(f.vertices[0].colour, colour) << "flag at " << x;
                matched = true;
            }
        }
        EXPECT_TRUE(matched) << footX;
    }

    // Back terrain, then the flags, then the front terrain, as the battle layers them.
    const int hillAt = indexOfFirst(rig, std::string(kTheme) + "/texture1.bmp");
    const int groundAt = indexOfFirst(rig, tex0);
    int flagAt = -1;
    for (std::size_t i = 0; i < rig.device().draws.size(); ++i) {
        if (rig.device().draws[i].vertices[0].colour == shell::kAlliedTeamColour)
            flagAt = static_cast<int>(i);
    }
    EXPECT_LT(hillAt, flagAt);
    EXPECT_LT(flagAt, groundAt);

    // The zone's mark points at its ground; the box is filled with the background colour.
    bool zoneMarked = false, backgroundFilled = false;
    for (const DrawCall& d : rig.device().draws) {
        if (d.state.texture == nullptr && d.vertices[0].colour == 0xFFFF8000u)
            zoneMarked = zoneMarked || hasCorner(d, sx(700), sy(-100) - 2);
        if (d.state.texture == nullptr && hasCorner(d, box.x, box.y) &&
            hasCorner(d, box.x + box.width, box.y + box.height))
            backgroundFilled = backgroundFilled || d.vertices.back().colour == 0xFF102030u;
    }
    EXPECT_TRUE(zoneMarked);
    EXPECT_TRUE(backgroundFilled);

    EXPECT_TRUE(rig.drewText("Width 2000"));
    EXPECT_TRUE(rig.drewText("Flags: Allied 1, Axis 1, free 1"));
    EXPECT_TRUE(rig.drewText("Weather: Snow"));
}

TEST(MapPreview, EachChoiceReadsItsFileOnceAndAnUnchangedFileNotAgain) {
    Rig rig;
    rig.start();
    rig.frame();
    // Nothing is read while the title is up.
    EXPECT_EQ(rig.game->mapPreview().fileReads(), 0);
    EXPECT_FALSE(rig.drewText("Width 4000"));

    openSkirmish(rig);
    for (int i = 0; i < 5; ++i)
        rig.frame();
    EXPECT_EQ(rig.game->mapPreview().fileReads(), 1);
    EXPECT_TRUE(rig.drewText("Weather: Snow"));  // Alpha

    auto& menus = rig.game->menus();
    rig.clickItem(menus.skirmish, menus.battlefield);  // Beta, shown in the click's own frame
    EXPECT_TRUE(rig.drewText("Weather: Rain"));
    for (int i = 0; i < 5; ++i)
        rig.frame();
    EXPECT_EQ(rig.game->mapPreview().fileReads(), 2);

    // Back to Alpha, unchanged: drawn from what was read.
    rig.clickItem(menus.skirmish, menus.battlefield);
    EXPECT_TRUE(rig.drewText("Weather: Snow"));
    EXPECT_EQ(rig.game->mapPreview().fileReads(), 2);

    // Alpha changes on disk: the next time it is chosen it is read again.
    game_test::writeBattlefield("Maps/Alpha.bfd", 50000, 0);
    rig.clickItem(menus.skirmish, menus.battlefield);
    rig.clickItem(menus.skirmish, menus.battlefield);
    EXPECT_STREQ(rig.game->frontEnd().selectedMapFile, "Alpha.bfd");
    EXPECT_TRUE(rig.drewText("Width 50000"));
    EXPECT_TRUE(rig.drewText("Weather: Off"));
    EXPECT_EQ(rig.game->mapPreview().fileReads(), 3);
}

TEST(MapPreview, AnUnreadableBattlefieldSaysSoInTheBox) {
    Rig rig;
    { std::ofstream("Maps/Alpha.bfd") << "12 not a battlefield"; }
    rig.start();
    openSkirmish(rig);
    EXPECT_TRUE(rig.drewText(shell::kUnreadablePreviewText));
    EXPECT_FALSE(rig.drewText("Weather: Snow"));
    // The next one reads and the message goes.
    rig.clickItem(rig.game->menus().skirmish, rig.game->menus().battlefield);
    EXPECT_FALSE(rig.drewText(shell::kUnreadablePreviewText));
    EXPECT_TRUE(rig.drewText("Weather: Rain"));
}

TEST(MapPreview, ReadingABattlefieldLeavesTheGameGeneratorAsItWas) {
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    auto* a = terrain.addVertex(0, -10);
    auto* b = terrain.addVertex(100, -10);
    auto* c = terrain.addVertex(100, 0);
    terrain.addPolygon(a, b, c, 0);
    for (int i = 0; i < 4; ++i)
        objects.addZone(20.0f * static_cast<float>(i), -10);
    const auto text = world::battlefieldText(terrain, back, front, objects, settings);
    ASSERT_TRUE(text.has_value());

    std::srand(1234);
    const int first = std::rand();
    std::srand(1234);
    const shell::PreviewPicture picture =
        shell::buildPreview(*text, {0, 0, 200, 80}, [](const std::string&) { return shell::TextureSizes{}; });
    EXPECT_TRUE(picture.readable);
    EXPECT_FALSE(picture.zones.empty());
    EXPECT_EQ(std::rand(), first);
}
