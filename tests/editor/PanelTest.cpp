// The tool panel: tabs and the selections they keep, the common reset, view switches, the File
// commands and the settings that are not tied to one tool.
#include <fstream>

#include "EditorRig.h"
#include "editor/PanelInput.h"

namespace editor_test {
namespace {

// Each case starts a fresh rig with one vertex, polygon, background overlay, flag and zone all
// selected, then switches to one tab. Vertices and Polygons keep only their own selection,
// Overlays keeps the overlay, Objects keeps both flag and zone, and View and File drop every
// selection.
TEST(Panel, TabsShowTheirPageAndKeepOnlyTheirOwnToolsSelection) {
    struct Case {
        int tab;
        int page;
        bool keepsVertex, keepsPolygon, keepsOverlay, keepsObjects;
    };
    const Case cases[] = {
        {Rig::kVertices, editor::kPageVertices, true, false, false, false},
        {Rig::kPolygons, editor::kPagePolygons, false, true, false, false},
        {Rig::kView, editor::kPageView, false, false, false, false},
        {Rig::kFile, editor::kPageFile, false, false, false, false},
        {Rig::kOverlays, editor::kPageOverlays, false, false, true, false},
        {Rig::kObjects, editor::kPageObjects, false, false, false, true},
    };
    for (const Case& c : cases) {
        // A new rig per case keeps the selections one tab switch clears from leaking into the next
        // case.
        Rig rig;
        auto& map = rig.map();
        auto& s = rig.state();
        auto* v = map.terrain.addVertex(1, -1);
        auto* p = map.terrain.addPolygon(v, map.terrain.addVertex(5, -1), map.terrain.addVertex(3, 0), 0);
        auto* o = map.background.add(10, -10, 1, 0xFFFFFFFFu);
        auto* f = map.objects.addFlag(20, 0);
        auto* z = map.objects.addZone(30, 0);
        s.selectedVertex = v, s.selectedPolygon = p, s.selectedOverlay = o, s.selectedFlag = f,
        s.selectedZone = z;
        rig.tab(c.tab);
        EXPECT_EQ(rig.panel().menu.page, c.page);
        // The tab constants double as indices into the six tab items, so exactly one tab's switch
        // is on.
        for (int t = 0; t < 6; ++t)
            EXPECT_EQ(rig.panel().tabs[static_cast<std::size_t>(t)]->switchedOn, t == c.tab);
        EXPECT_EQ(s.selectedVertex != nullptr, c.keepsVertex) << c.tab;
        EXPECT_EQ(s.selectedPolygon != nullptr, c.keepsPolygon) << c.tab;
        EXPECT_EQ(s.selectedOverlay != nullptr, c.keepsOverlay) << c.tab;
        EXPECT_EQ(s.selectedFlag != nullptr, c.keepsObjects) << c.tab;
        EXPECT_EQ(s.selectedZone != nullptr, c.keepsObjects) << c.tab;
    }
}

// Saving's prompt stays open through a right click (the true argument) on a background row, but
// any left click on an item closes it.
TEST(Panel, AnyLeftClickOnAnItemClosesPromptsButARightClickDoesNot) {
    Rig rig;
    rig.tab(Rig::kFile);
    rig.clickItem(rig.panel().saveMap);
    EXPECT_TRUE(rig.panel().saveMap->switchedOn);
    rig.clickItem(rig.panel().backgroundRed, true);
    EXPECT_TRUE(rig.panel().saveMap->switchedOn);
    rig.clickItem(rig.panel().loadMap);  // opening one prompt closes the other
    EXPECT_FALSE(rig.panel().saveMap->switchedOn);
    EXPECT_TRUE(rig.panel().loadMap->switchedOn);

    // A click on the current tab closes the directory prompt and drops the unfinished edit.
    rig.clickItem(rig.panel().graphicsDirectory);
    rig.type("x");
    EXPECT_STREQ(rig.ed().assets.theme.directory(), "Graphics/defaultx");
    rig.tab(Rig::kFile);
    EXPECT_FALSE(rig.panel().graphicsDirectory->switchedOn);
    EXPECT_STREQ(rig.ed().assets.theme.directory(), "Graphics/default");  // the edit is dropped
}

// Before the toggles, one vertex image is drawn and no background image is; after them, vertices
// are hidden, the background is drawn and the console is hidden, so a message reported later is
// not among the frame's texts.
TEST(Panel, ViewSwitchesToggleWhatIsDrawn) {
    Rig rig;
    rig.map().terrain.addVertex(100, -100);
    rig.frame();
    EXPECT_EQ(rig.drawsOf("Graphics/vertex.bmp").size(), 1u);
    EXPECT_TRUE(rig.drawsOf("Graphics/BACKGROUND1.bmp").empty());
    rig.tab(Rig::kView);
    rig.clickItem(rig.panel().viewVertices);
    rig.clickItem(rig.panel().viewBackground);
    rig.clickItem(rig.panel().viewConsole);
    rig.ed().report("hidden");
    rig.frame();
    EXPECT_TRUE(rig.drawsOf("Graphics/vertex.bmp").empty());
    EXPECT_FALSE(rig.drawsOf("Graphics/BACKGROUND1.bmp").empty());
    const auto texts = rig.texts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "hidden"), texts.end());
}

// Red starts at 255; the right-button hold lowers it to 240, a left hold raises it by 4.5 to
// 244.5, and a long left hold stops at 255.
TEST(Panel, BackgroundRowsChangeTheMapColourWithElapsedTime) {
    Rig rig;
    rig.tab(Rig::kFile);
    rig.holdItem(rig.panel().backgroundRed, 2, true, 50);  // 2.5 units a frame: 255 - 15
    EXPECT_FLOAT_EQ(rig.state().backgroundRed, 240.0f);
    // The colour packs as 0xAARRGGBB, so red 240 (0xF0) with green and blue still at 0xFF gives
    // 0xFFF0FFFF.
    EXPECT_EQ(rig.state().backgroundColour, 0xFFF0FFFFu);
    EXPECT_STREQ(rig.panel().backgroundRed->label, "Background Red 240");
    // The blue row's fill shows the whole background colour, not only its blue part.
    EXPECT_EQ(rig.panel().backgroundBlue->normalFill, 0xFFF0FFFFu);
    rig.holdItem(rig.panel().backgroundRed, 1, false, 30);  // +4.5: shown truncated
    EXPECT_STREQ(rig.panel().backgroundRed->label, "Background Red 244");
    rig.holdItem(rig.panel().backgroundRed, 5, false, 1000);
    EXPECT_FLOAT_EQ(rig.state().backgroundRed, 255.0f);
}

// A right click steps image 1 back round to 15 and a left click forward to 1 again, whose
// two-digit ov01 preview is drawn; the Objects tab previews the flag for kind 0 and the bomb zone
// for kind 1; a right click on texture picks index 2, shown by the panel from theme.textures[2].
TEST(Panel, OverlayAndObjectSettingsCycleAndShowInThePreview) {
    Rig rig;
    auto& s = rig.state();
    rig.tab(Rig::kOverlays);
    rig.clickItem(rig.panel().image, true);
    EXPECT_EQ(s.overlayImage, 15);
    rig.clickItem(rig.panel().image);
    EXPECT_EQ(s.overlayImage, 1);
    EXPECT_EQ(rig.drawsOf("Graphics/default/ov01.bmp").size(), 1u);  // the preview
    rig.clickItem(rig.panel().weather);
    EXPECT_EQ(s.weatherType, 2);
    EXPECT_STREQ(rig.panel().weather->label, "Weather Snow");
    rig.clickItem(rig.panel().weather);
    EXPECT_STREQ(rig.panel().weather->label, "Weather Rain");

    rig.tab(Rig::kObjects);
    EXPECT_EQ(rig.drawsOf("Graphics/flag.bmp").size(), 1u);
    rig.clickItem(rig.panel().object, true);
    EXPECT_EQ(s.objectKind, 1);
    EXPECT_EQ(rig.drawsOf("Graphics/bombzone.bmp").size(), 1u);
    rig.clickItem(rig.panel().object);
    EXPECT_EQ(s.objectKind, 0);

    rig.tab(Rig::kPolygons);
    rig.clickItem(rig.panel().texture, true);
    EXPECT_EQ(s.textureIndex, 2);
    EXPECT_EQ(rig.panel().texture->image, &rig.ed().assets.theme.textures[2]);
}

// The map gets content and non-default map-wide values, and the cursor hovers its first vertex.
// New Map must then empty the map, clear the hover that pointed into it, restore white at 255, one
// allied flag and weather 1, reset the log timer, and leave the tool's texture choice alone.
TEST(Panel, NewMapEmptiesTheMapAndResetsTheMapWideValues) {
    Rig rig;
    auto& map = rig.map();
    auto* v = map.terrain.addVertex(100, -100);
    map.terrain.addPolygon(v, map.terrain.addVertex(200, -100), map.terrain.addVertex(150, 0), 0);
    map.foreground.add(100, -100, 1, 0xFFFFFFFFu);
    map.objects.addFlag(100, -100);
    auto& s = rig.state();
    s.alliedFlags = 3;
    s.weatherType = 2;
    s.backgroundRed = 10;
    s.backgroundColour = 0xFF0AFFFFu;
    s.textureIndex = 2;
    rig.tab(Rig::kFile);
    // The cursor on the vertex: the hover goes with it.
    rig.input().cursorX = 100 - s.cameraX;
    rig.input().cursorY = -100 - s.cameraY;
    rig.frame();
    ASSERT_EQ(s.hoverVertex, v);
    // The hover is moved to the New Map item before newMap is called directly, as though that item
    // had been clicked.
    rig.ed().state.hoverItem = rig.panel().newMap;
    editor::newMap(rig.ed());
    EXPECT_EQ(s.hoverVertex, nullptr);
    EXPECT_EQ(map.terrain.vertexCount() + map.terrain.polygonCount() + map.foreground.count() +
                  map.objects.flagCount(),
              0);
    EXPECT_EQ(s.backgroundColour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(s.backgroundRed, 255.0f);
    EXPECT_STREQ(rig.panel().backgroundRed->label, "Background Red 255");
    EXPECT_EQ(rig.panel().backgroundRed->normalFill, 0xFFFFFFFFu);
    EXPECT_EQ(s.alliedFlags, 1);
    EXPECT_STREQ(rig.panel().alliedFlags->label, "Allied Flags 1");
    EXPECT_EQ(s.weatherType, 1);
    EXPECT_EQ(s.textureIndex, 2);  // tool settings stay
    EXPECT_EQ(rig.lastLog(), "New map created");
    EXPECT_FLOAT_EQ(s.logTimer, 0.0f);
    rig.frame();
    EXPECT_TRUE(rig.drawsOf("Graphics/vertex3.bmp").empty());
}

// An empty folder logs that no files exist; Hill.bfd is then listed by name in quotes with two
// trailing blanks, though its content is not a battlefield.
TEST(Panel, ListMapFilesNamesTheBattlefieldsHere) {
    Rig rig;
    rig.tab(Rig::kFile);
    rig.clickItem(rig.panel().listMaps);
    EXPECT_EQ(rig.lastLog(), "No files in directory");
    std::ofstream("Hill.bfd") << "x";
    rig.clickItem(rig.panel().listMaps);
    EXPECT_EQ(rig.lastLog(), "'Hill.bfd'  ");
}

}  // namespace
}  // namespace editor_test
