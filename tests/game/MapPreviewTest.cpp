// The skirmish screen's preview of the chosen battlefield, drawn through whole frames on the
// recording device.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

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

// The picture of the test's battlefield, checked in the frame that draws it: into a texture
// (drawn once, its pixel (0, 0) at the box's corner) or, on a device without one, to the screen.
void checkPicture(const Rig& rig, const shell::PreviewBox& box, bool intoTexture) {
    std::vector<DrawCall> draws;
    for (const DrawCall& d : rig.graphics.lastDevice->draws) {
        if ((d.target != nullptr) == intoTexture)
            draws.push_back(d);
    }
    auto of = [&](const std::string& path) {
        std::vector<DrawCall> out;
        for (const DrawCall& d : draws) {
            auto* t = dynamic_cast<const FakeTexture*>(d.state.texture);
            if (t && t->path == path)
                out.push_back(d);
        }
        return out;
    };
    auto firstOf = [&](const std::string& path) {
        for (std::size_t i = 0; i < draws.size(); ++i) {
            auto* t = dynamic_cast<const FakeTexture*>(draws[i].state.texture);
            if (t && t->path == path)
                return static_cast<int>(i);
        }
        return -1;
    };
    // From x 0 to 2000 across the box; from 40 above the hill's top (-300) to the ground's bottom
    // (0) it would be 340 * 0.1065 = 36 high, which fits in 74, so the width sets the scale.
    const float s = box.width / 2000.0f;
    const float left = intoTexture ? 0.0f : box.x;
    const float top = intoTexture ? 0.0f : box.y;
    auto sx = [&](float x) { return left + x * s; };
    auto sy = [&](float y) { return top + box.height + y * s; };

    const std::string tex0 = std::string(kTheme) + "/texture0.bmp";
    const auto ground = of(tex0);
    ASSERT_EQ(ground.size(), 1u);  // both ground triangles in one draw
    EXPECT_EQ(ground[0].type, platform::Primitive::TriangleList);
    EXPECT_EQ(ground[0].primitives, 2);
    for (auto [x, y] : {std::pair{0.0f, -100.0f}, {2000.0f, -100.0f}, {2000.0f, 0.0f}, {0.0f, 0.0f}})
        EXPECT_TRUE(hasCorner(ground[0], sx(x), sy(y))) << x << "," << y;
    // Texture coordinates in world pixels over the texture's size, as the battle has them.
    EXPECT_FLOAT_EQ(ground[0].vertices[1].u, 2000.0f / 32.0f);
    EXPECT_FLOAT_EQ(ground[0].vertices[1].v, -100.0f / 32.0f);

    const auto hill = of(std::string(kTheme) + "/texture1.bmp");
    ASSERT_EQ(hill.size(), 1u);
    EXPECT_TRUE(hasCorner(hill[0], sx(900), sy(-300)));
    const auto wall = of(std::string(kTheme) + "/texture2.bmp");
    ASSERT_EQ(wall.size(), 1u);
    EXPECT_TRUE(hasCorner(wall[0], sx(1420), sy(-140)));
    const auto grass = of(std::string(kTheme) + "/ov00.bmp");
    ASSERT_EQ(grass.size(), 1u);
    EXPECT_EQ(grass[0].primitives, 2);

    // Flags at 40 % size standing on their points, the leftmost Allied, the rightmost Axis.
    const auto flags = of("Graphics/flag.bmp");
    ASSERT_EQ(flags.size(), 3u);
    const std::map<float, std::uint32_t> expected = {
        {100.0f, shell::kAlliedTeamColour}, {1000.0f, 0xFFFFFFFFu}, {1900.0f, shell::kAxisTeamColour}};
    for (const DrawCall& f : flags) {
        EXPECT_NEAR(f.vertices[1].x - f.vertices[0].x, 32.0f * 0.4f, 1e-3f);
        const float footX = (f.vertices[0].x + f.vertices[1].x) / 2;
        EXPECT_NEAR(f.vertices[2].y, sy(-100), 1e-3f);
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
    const int flagAt = firstOf("Graphics/flag.bmp");
    EXPECT_LT(firstOf(std::string(kTheme) + "/texture1.bmp"), flagAt);
    EXPECT_LT(flagAt, firstOf(tex0));

    // The zone's mark points at its ground; the box is filled with the background colour first.
    bool zoneMarked = false;
    for (const DrawCall& d : draws) {
        if (d.state.texture == nullptr && d.vertices[0].colour == 0xFFFF8000u)
            zoneMarked = zoneMarked || hasCorner(d, sx(700), sy(-100) - 2);
    }
    EXPECT_TRUE(zoneMarked);
    int fillAt = -1;
    for (std::size_t i = 0; i < draws.size() && fillAt < 0; ++i) {
        const DrawCall& d = draws[i];
        if (d.state.texture == nullptr && d.vertices[0].colour == 0xFF102030u && hasCorner(d, left, top) &&
            hasCorner(d, left + box.width, top + box.height))
            fillAt = static_cast<int>(i);
    }
    EXPECT_GE(fillAt, 0);
    EXPECT_LT(fillAt, firstOf(std::string(kTheme) + "/texture1.bmp"));
    if (intoTexture) {
        EXPECT_EQ(fillAt, 0);
    }
}

TEST(MapPreview, DrawsTheChosenBattlefieldsTerrainFlagsAndZonesInTheBox) {
    for (bool intoTexture : {true, false}) {
        SCOPED_TRACE(intoTexture ? "into a texture" : "straight to the screen");
        Rig rig;
        writePreviewField("Maps/Alpha.bfd");
        rig.start();
        rig.device().targetsSupported = intoTexture;
        rig.frame();
        auto& menus = rig.game->menus();
        // As the title's Skirmish button opens the screen.
        menus.title.visible = false;
        menus.skirmish.visible = true;
        rig.frame();
        const shell::PreviewBox box = shell::previewBoxBeside(menus.skirmish, 640, 480);
        // 640 wide: no room right of the panel, so the box is under it, a third of the width.
        EXPECT_FLOAT_EQ(box.width, 213.0f);
        EXPECT_FLOAT_EQ(box.x, 213.0f);
        EXPECT_GE(box.y, menus.skirmish.y + menus.skirmish.height);
        checkPicture(rig, box, intoTexture);
        EXPECT_TRUE(rig.drewText("Width 2000"));
        EXPECT_TRUE(rig.drewText("Flags: Allied 1, Axis 1, free 1"));
        EXPECT_TRUE(rig.drewText("Weather: Snow"));

        rig.frame();
        if (intoTexture) {
            // Later frames show the texture in the box, unblended, and draw nothing into it.
            EXPECT_TRUE(rig.drawsOf(std::string(kTheme) + "/texture0.bmp").empty());
            const auto shown = rig.drawsOf("target:213x119");
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_FALSE(shown[0].state.alphaBlend);
            EXPECT_TRUE(hasCorner(shown[0], box.x, box.y));
            EXPECT_TRUE(hasCorner(shown[0], box.x + box.width, box.y + box.height + 45));
            EXPECT_FALSE(rig.drewText("Width 2000"));  // in the texture already
            EXPECT_EQ(std::count(rig.device().events.begin(), rig.device().events.end(), "target begin"), 0);
        } else {
            checkPicture(rig, box, false);
            EXPECT_TRUE(rig.drewText("Width 2000"));
        }
    }
}

// The lines under the picture of the choice shown.
std::string shownLine(const Rig& rig, std::size_t line) {
    const shell::PreviewPicture* p = rig.game->mapPreview().current();
    return p ? p->lines[line] : "";
}

TEST(MapPreview, EachChoiceReadsItsFileOnceAndAnUnchangedFileNotAgain) {
    Rig rig;
    rig.start();
    rig.frame();
    // Nothing is read while the title is up.
    EXPECT_EQ(rig.game->mapPreview().fileReads(), 0);
    EXPECT_EQ(rig.game->mapPreview().current(), nullptr);

    openSkirmish(rig);
    for (int i = 0; i < 5; ++i)
        rig.frame();
    EXPECT_EQ(rig.game->mapPreview().fileReads(), 1);
    EXPECT_EQ(shownLine(rig, 2), "Weather: Snow");  // Alpha

    auto& menus = rig.game->menus();
    rig.clickItem(menus.skirmish, menus.battlefield);  // Beta
    EXPECT_EQ(shownLine(rig, 2), "Weather: Rain");
    for (int i = 0; i < 5; ++i)
        rig.frame();
    EXPECT_EQ(rig.game->mapPreview().fileReads(), 2);

    // Back to Alpha, unchanged: drawn from what was read.
    rig.clickItem(menus.skirmish, menus.battlefield);
    EXPECT_EQ(shownLine(rig, 2), "Weather: Snow");
    EXPECT_EQ(rig.game->mapPreview().fileReads(), 2);

    // Alpha changes on disk: the next time it is chosen it is read again.
    game_test::writeBattlefield("Maps/Alpha.bfd", 50000, 0);
    rig.clickItem(menus.skirmish, menus.battlefield);
    rig.clickItem(menus.skirmish, menus.battlefield);
    EXPECT_STREQ(rig.game->frontEnd().selectedMapFile, "Alpha.bfd");
    EXPECT_EQ(shownLine(rig, 0), "Width 50000");
    EXPECT_EQ(shownLine(rig, 2), "Weather: Off");
    EXPECT_EQ(rig.game->mapPreview().fileReads(), 3);
}

TEST(MapPreview, AnUnreadableBattlefieldSaysSoInTheBox) {
    Rig rig;
    { std::ofstream("Maps/Alpha.bfd") << "12 not a battlefield"; }
    rig.start();
    openSkirmish(rig);
    EXPECT_TRUE(rig.drewText(shell::kUnreadablePreviewText));
    EXPECT_FALSE(rig.game->mapPreview().current()->readable);
    // The next one reads and the message goes.
    rig.clickItem(rig.game->menus().skirmish, rig.game->menus().battlefield);
    EXPECT_FALSE(rig.drewText(shell::kUnreadablePreviewText));
    EXPECT_EQ(shownLine(rig, 2), "Weather: Rain");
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
