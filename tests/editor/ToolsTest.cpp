// The five map tools: clicks, held buttons with their drag latches, and the Delete key.
#include "EditorRig.h"
#include "editor/Prompts.h"
#include "world/BattlefieldFile.h"

namespace editor_test {
namespace {

TEST(VertexTool, ClickCreatesSelectsAndDragsOnlyTheSelectedVertex) {
    Rig rig;
    rig.clickWorld(100.5f, -100.25f);
    auto& terrain = rig.map().terrain;
    ASSERT_EQ(terrain.vertexCount(), 1);
    auto* v = terrain.firstVertex();
    EXPECT_EQ(v->colour, 0xFFFFFFFFu);
    EXPECT_EQ(rig.lastLog(), "New vertex created at x 100 y -100");
    EXPECT_EQ(rig.state().selectedVertex, nullptr);  // a new vertex is not selected

    // A press on the unselected vertex selects it; moving with the button down does not drag.
    rig.input().cursorX = 100 - rig.state().cameraX;
    rig.input().cursorY = -100 - rig.state().cameraY;
    rig.mouse(0, 0, true);
    rig.frame();
    EXPECT_EQ(rig.state().selectedVertex, v);
    rig.mouse(10, 0, true);
    rig.frame();
    EXPECT_FLOAT_EQ(v->x, 100.5f);
    rig.mouse(-10, 0, false);
    rig.frame();

    // The next press on it drags it at once, with the polygon following.
    auto* b = terrain.addVertex(300, -100);
    auto* c = terrain.addVertex(200, 0);
    auto* poly = terrain.addPolygon(v, b, c, 0);
    rig.mouse(0, 0, true);
    rig.frame();
    EXPECT_TRUE(rig.state().vertexDragArmed);
    rig.mouse(-25, -5, true);  // 50 x 10 pixels
    rig.frame();
    EXPECT_FLOAT_EQ(v->x, 50.0f);
    EXPECT_FLOAT_EQ(v->y, -110.0f);
    EXPECT_EQ(poly->leftmost, v);  // the corners' roles were renewed
    rig.mouse(0, 0, false);
    rig.frame();

    // A press on empty map creates a vertex and clears the selection.
    rig.clickWorld(500, -300);
    EXPECT_EQ(terrain.vertexCount(), 4);
    EXPECT_EQ(rig.state().selectedVertex, nullptr);
}

TEST(VertexTool, NewVerticesTakeTheChosenColourAndApplyColourRecolours) {
    Rig rig;
    rig.holdItem(rig.panel().green, 10, true);  // right button: lower green by 3 x 10
    EXPECT_FLOAT_EQ(rig.state().vertexGreen, 225.0f);
    EXPECT_STREQ(rig.panel().green->label, "Green 225");
    EXPECT_EQ(rig.panel().red->normalFill, 0xFFFFE1FFu);
    rig.clickWorld(100, -100);
    auto* v = rig.map().terrain.firstVertex();
    EXPECT_EQ(v->colour, 0xFFFFE1FFu);

    rig.holdItem(rig.panel().blue, 100, true);  // down to 0 at most
    EXPECT_FLOAT_EQ(rig.state().vertexBlue, 0.0f);
    rig.clickWorld(100, -100);  // select it
    ASSERT_EQ(rig.state().selectedVertex, v);
    rig.clickItem(rig.panel().applyColour);
    EXPECT_EQ(v->colour, 0xFFFFE100u);
}

TEST(VertexTool, DeleteTakesItsPolygonsAndEveryReference) {
    Rig rig;
    auto& terrain = rig.map().terrain;
    auto* a = terrain.addVertex(100, -100);
    auto* b = terrain.addVertex(300, -100);
    auto* c = terrain.addVertex(200, 0);
    terrain.addPolygon(a, b, c, 0);
    terrain.addPolygon(b, c, terrain.addVertex(400, 0), 0);
    rig.clickWorld(100, -100);
    ASSERT_EQ(rig.state().selectedVertex, a);
    rig.keyboard.press(vk::Delete);
    rig.frame();
    EXPECT_EQ(terrain.vertexCount(), 3);
    EXPECT_EQ(terrain.polygonCount(), 1);
    EXPECT_EQ(rig.state().selectedVertex, nullptr);
    EXPECT_EQ(rig.state().hoverVertex, nullptr);
    EXPECT_EQ(rig.lastLog(), "Vertex deleted at x 100 y-100");  // no "Polygon deleted" for its polygons
    rig.frame();                                                // the key still down deletes nothing more
    EXPECT_EQ(terrain.vertexCount(), 3);
}

TEST(LinkTool, SlotsFillWithDistinctVerticesInClickOrder) {
    Rig rig;
    auto& terrain = rig.map().terrain;
    auto* a = terrain.addVertex(100, -100);
    auto* b = terrain.addVertex(300, -100);
    auto* c = terrain.addVertex(200, 0);
    rig.tab(Rig::kPolygons);
    rig.clickItem(rig.panel().texture);       // texture 1
    rig.clickItem(rig.panel().grass);         // grass on
    rig.clickItem(rig.panel().polygonState);  // hollow
    rig.clickItem(rig.panel().linkVertices);
    rig.clickWorld(100, -100);
    rig.clickWorld(100, -100);  // the same vertex twice fills one slot
    EXPECT_EQ(rig.state().linkSlots[0], a);
    EXPECT_EQ(rig.state().linkSlots[1], nullptr);
    rig.clickWorld(300, -100);
    rig.clickWorld(500, -300);  // empty map changes nothing
    EXPECT_EQ(rig.state().linkSlots[1], b);
    EXPECT_EQ(terrain.vertexCount(), 3);
    EXPECT_EQ(terrain.polygonCount(), 0);

    // The link slots are drawn while link mode is on.
    EXPECT_EQ(rig.drawsOf("Graphics/vertex2.bmp").size(), 2u);

    rig.clickWorld(200, 0);
    ASSERT_EQ(terrain.polygonCount(), 1);
    auto* p = terrain.firstPolygon();
    EXPECT_EQ(p->vertex[0], a);
    EXPECT_EQ(p->vertex[1], b);
    EXPECT_EQ(p->vertex[2], c);
    EXPECT_EQ(p->textureSlot, 1);
    EXPECT_TRUE(p->grass);
    EXPECT_EQ(p->state, world::kStateHollow);
    EXPECT_EQ(rig.lastLog(), "Polygon created from vertecies at (x 100 y-100)(x 300 y-100)(x 200 y0)");
    EXPECT_EQ(rig.state().linkSlots[0], nullptr);

    // Any left click on the panel ends link mode and empties the slots.
    rig.clickWorld(100, -100);
    rig.clickItem(rig.panel().applyTexture);
    EXPECT_FALSE(rig.panel().linkMode());
    EXPECT_EQ(rig.state().linkSlots[0], nullptr);
}

TEST(PolygonSelectionTool, SelectsKeepsAndDeletesWithoutRestartingTheLogAging) {
    Rig rig;
    auto& terrain = rig.map().terrain;
    auto* a = terrain.addVertex(100, -200);
    auto* b = terrain.addVertex(300, -200);
    auto* c = terrain.addVertex(200, 0);
    auto* p = terrain.addPolygon(a, b, c, 0);
    rig.tab(Rig::kPolygons);
    // Outside selection mode nothing is hovered.
    rig.input().cursorX = 200 - rig.state().cameraX;
    rig.input().cursorY = -100 - rig.state().cameraY;
    rig.frame();
    EXPECT_EQ(rig.state().hoverPolygon, nullptr);

    rig.clickItem(rig.panel().selectPolygons);
    rig.clickWorld(200, -100);
    EXPECT_EQ(rig.state().selectedPolygon, p);
    rig.clickWorld(600, -100);  // outside every polygon: the selection stays
    EXPECT_EQ(rig.state().selectedPolygon, p);

    // Settings applied to the selection keep selection mode on.
    rig.clickItem(rig.panel().texture);
    rig.clickItem(rig.panel().applyTexture);
    EXPECT_EQ(p->textureSlot, 1);
    EXPECT_TRUE(rig.panel().selectionMode());
    rig.clickItem(rig.panel().applyPolygonState);
    rig.clickItem(rig.panel().polygonState);  // hollow
    rig.clickItem(rig.panel().polygonState);  // fake
    EXPECT_STREQ(rig.panel().polygonState->label, "Fake Polygon");
    rig.clickItem(rig.panel().applyPolygonState);
    EXPECT_EQ(p->state, world::kStateFake);
    rig.clickItem(rig.panel().grass);
    rig.clickItem(rig.panel().applyGrass);
    EXPECT_TRUE(p->grass);

    rig.input().cursorX = 200 - rig.state().cameraX;
    rig.input().cursorY = -100 - rig.state().cameraY;
    rig.frame();
    rig.state().logTimer = 10.0f;
    rig.keyboard.press(vk::Delete);
    rig.frame(20);
    EXPECT_EQ(terrain.polygonCount(), 0);
    EXPECT_EQ(rig.state().selectedPolygon, nullptr);
    EXPECT_EQ(rig.state().hoverPolygon, nullptr);
    EXPECT_EQ(rig.lastLog(), "Polygon deleted");
    EXPECT_FLOAT_EQ(rig.state().logTimer, 11.0f);
    EXPECT_EQ(terrain.vertexCount(), 3);
}

TEST(OverlayTool, PlacesDragsRotatesAndDeletesOverlays) {
    Rig rig;
    rig.tab(Rig::kOverlays);
    rig.clickItem(rig.panel().image);  // image 2
    rig.clickWorld(400, -300);
    auto& map = rig.map();
    ASSERT_EQ(map.background.count(), 1);
    auto* back = map.background.first();
    EXPECT_EQ(back->imageSlot, 2);
    EXPECT_EQ(rig.lastLog(), "New background overlay created at x 400 y -300");
    rig.clickItem(rig.panel().layer);
    EXPECT_STREQ(rig.panel().layer->label, "Forground Overlay");
    rig.clickItem(rig.panel().image, true);  // back to image 1
    rig.clickWorld(100, -300);
    ASSERT_EQ(map.foreground.count(), 1);
    EXPECT_EQ(map.foreground.first()->imageSlot, 1);
    EXPECT_EQ(rig.lastLog(), "New forground overlay created at x 100 y -300");

    // Select, then drag with the next press.
    rig.clickWorld(400, -300);
    EXPECT_EQ(rig.state().selectedOverlay, back);
    rig.input().cursorX = 400 - rig.state().cameraX;
    rig.input().cursorY = -300 - rig.state().cameraY;
    rig.mouse(0, 0, true);
    rig.frame();
    // The grab cursor shows while the press may drag.
    EXPECT_EQ(rig.drawsOf("Graphics/cursor2.bmp").size(), 1u);
    rig.mouse(10, 5, true);
    rig.frame();
    EXPECT_FLOAT_EQ(back->x, 420.0f);
    EXPECT_FLOAT_EQ(back->y, -290.0f);
    rig.mouse(0, 0, false);
    rig.frame();

    // "Rotate Overlay" held with the right button: 1 - 3 + 360 = 358 after one time unit.
    back->rotation = 1.0f;
    rig.holdItem(rig.panel().rotate, 1, true);
    EXPECT_FLOAT_EQ(back->rotation, 358.0f);
    rig.holdItem(rig.panel().rotate, 1, false);
    EXPECT_FLOAT_EQ(back->rotation, 1.0f);
    rig.holdItem(rig.panel().rotate, 1, false, 60);
    EXPECT_FLOAT_EQ(back->rotation, 10.0f);
    // An absurd angle from a file cannot hang the rotation.
    back->rotation = 3.0e30f;
    rig.holdItem(rig.panel().rotate, 1, false);
    EXPECT_GE(back->rotation, 0.0f);
    EXPECT_LE(back->rotation, 360.0f);

    // Deleting with its layer hidden: gone from the map, not saved.
    rig.tab(Rig::kView);
    rig.clickItem(rig.panel().viewBackOverlays);
    rig.tab(Rig::kOverlays);
    rig.clickWorld(420, -290);
    ASSERT_EQ(rig.state().selectedOverlay, back);
    rig.keyboard.press(vk::Delete);
    rig.frame();
    rig.keyboard.release(vk::Delete);
    EXPECT_EQ(rig.lastLog(), "Overlay deleted at x 420 y-290");
    EXPECT_EQ(map.background.count(), 0);
    EXPECT_EQ(rig.state().selectedOverlay, nullptr);
    EXPECT_EQ(rig.state().hoverOverlay, nullptr);
    editor::saveMap(rig.ed(), "x.bfd");
    world::Terrain t;
    world::OverlayList b2, f2;
    world::MapObjects o2;
    world::BattlefieldSettings s2;
    ASSERT_EQ(world::loadBattlefield("x.bfd", t, b2, f2, o2, s2), world::kLoadOk);
    EXPECT_EQ(b2.count(), 0);
    EXPECT_EQ(f2.count(), 1);
}

TEST(ObjectTool, ObjectsSettleOnTheFirstGroundBelowOrAreRefused) {
    Rig rig;
    auto& map = rig.map();
    // A solid triangle with its top edge at y = -100 between x 100 and 300.
    auto* a = map.terrain.addVertex(100, -100);
    auto* b = map.terrain.addVertex(300, -100);
    auto* c = map.terrain.addVertex(200, 0);
    map.terrain.addPolygon(a, b, c, 0);
    rig.tab(Rig::kObjects);

    rig.clickWorld(201, -300);  // in the air above the triangle
    ASSERT_EQ(map.objects.flagCount(), 1);
    const auto* flag = map.objects.firstFlag();
    EXPECT_FLOAT_EQ(flag->x, 201.0f);
    EXPECT_TRUE(map.terrain.findAnyPolygonAt(201, flag->y));
    EXPECT_FALSE(map.terrain.findAnyPolygonAt(201, flag->y - 2));
    EXPECT_EQ(rig.state().selectedFlag, nullptr);  // placing selects nothing

    rig.clickWorld(201, -103);  // less than 5 px above the ground: refused
    rig.clickWorld(201, -50);   // inside the ground: refused
    EXPECT_EQ(map.objects.flagCount(), 1);

    rig.clickItem(rig.panel().object);  // zones
    rig.clickWorld(451, -300);          // nothing below: down to the ground line
    ASSERT_EQ(map.objects.zoneCount(), 1);
    auto* zone = map.objects.firstZone();
    EXPECT_FLOAT_EQ(zone->y, 0.0f);

    // Select the zone, then the flag, and delete them.
    rig.clickWorld(451, -10);
    EXPECT_EQ(rig.state().selectedZone, zone);
    EXPECT_EQ(rig.state().selectedFlag, nullptr);
    rig.keyboard.press(vk::Delete);
    rig.frame();
    rig.keyboard.release(vk::Delete);
    EXPECT_EQ(map.objects.zoneCount(), 0);
    EXPECT_EQ(rig.lastLog(), "Object Artillery Zone deleted at x 451 y0");
    rig.clickWorld(201, flag->y - 5);
    EXPECT_EQ(rig.state().selectedFlag, flag);
    rig.keyboard.press(vk::Delete);
    rig.frame();
    EXPECT_EQ(map.objects.flagCount(), 0);
    EXPECT_EQ(rig.state().selectedFlag, nullptr);
    EXPECT_EQ(rig.state().hoverFlag, nullptr);
    EXPECT_TRUE(rig.lastLog().rfind("Object Flag deleted at x 201 y-", 0) == 0) << rig.lastLog();
}

TEST(ObjectTool, FlagCountsStayAtOneOrMore) {
    Rig rig;
    rig.tab(Rig::kObjects);
    rig.clickItem(rig.panel().alliedFlags, true);
    EXPECT_EQ(rig.state().alliedFlags, 1);
    for (int i = 0; i < 3; ++i)
        rig.clickItem(rig.panel().alliedFlags);
    rig.clickItem(rig.panel().axisFlags);
    EXPECT_EQ(rig.state().alliedFlags, 4);
    EXPECT_STREQ(rig.panel().alliedFlags->label, "Allied Flags 4");
    EXPECT_STREQ(rig.panel().axisFlags->label, "Axis Flags 2");
    rig.clickItem(rig.panel().axisFlags, true);
    EXPECT_STREQ(rig.panel().axisFlags->label, "Axis Flags 1");
}

}  // namespace
}  // namespace editor_test
