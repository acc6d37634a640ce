#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/RecordingDevice.h"
#include "render/Sprite.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

// The world only holds owners by pointer; a stand-in army carries the team colour here.
namespace battle {
class Army {
  public:
    std::uint32_t teamColour = 0;
};
}  // namespace battle

namespace world {
namespace {

using platform::Primitive;
using platform::testing::DrawCall;
using platform::testing::RecordingDevice;

// The theme's slots, loaded through the recording device with chosen sizes.
struct Theme {
    RecordingDevice device;
    render::Sprite textures[kTerrainTextureSlots];
    render::Sprite overlays[kOverlayImageSlots];
    render::Sprite flag;
    render::Sprite zone;
    render::Sprite marker;

    Theme() {
        device.imageSizes = {{"texture0", {64, 32}}, {"texture1", {128, 64}}, {"texture2", {32, 32}},
                             {"ov00", {50, 10}},     {"ov01", {33, 20}},      {"flag", {33, 64}},
                             {"zone", {20, 10}},     {"marker", {8, 8}}};
        for (int i = 0; i < kTerrainTextureSlots; ++i)
            load(textures[i], "texture" + std::to_string(i));
        for (int i = 0; i < kOverlayImageSlots; ++i)
            load(overlays[i], (i < 10 ? "ov0" : "ov") + std::to_string(i));
        load(flag, "flag");
        load(zone, "zone");
        load(marker, "marker");
        device.clearLog();
    }
    void load(render::Sprite& sprite, const std::string& path) {
        sprite.setDevice(&device);
        sprite.load(path, 0);
    }
};

struct DrawFixture : ::testing::Test {
    Theme theme;
    RecordingDevice& device = theme.device;
    Terrain terrain;

    DrawFixture() {
        terrain.setImages(theme.textures, theme.overlays);
        terrain.viewWidth = 100;
        terrain.viewHeight = 100;
    }
    TerrainPolygon* triangle(float ax, float ay, float bx, float by, float cx, float cy, int state = 1,
                             int slot = 0) {
        TerrainPolygon* p = terrain.addPolygon(terrain.addVertex(ax, ay), terrain.addVertex(bx, by),
                                               terrain.addVertex(cx, cy), slot);
        p->state = state;
        return p;
    }
};

void expectVertex(const platform::Vertex& v, float x, float y, std::uint32_t colour, float u, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, 0.5f);
    EXPECT_FLOAT_EQ(v.rhw, 0.1f);
    EXPECT_EQ(v.colour, colour);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, w);
}

TEST_F(DrawFixture, TriangleUsesWorldTextureCoordinatesAndVertexColours) {
    TerrainPolygon* p = triangle(10, -20, 74, -20, 10, 12, 1, 1);
    p->vertex[0]->colour = 0xFF112233u;
    terrain.drawFront(device, false, 5, -30);
    ASSERT_EQ(device.draws.size(), 1u);
    const DrawCall& call = device.draws[0];
    EXPECT_EQ(call.type, Primitive::TriangleList);
    EXPECT_EQ(call.primitives, 1);
    EXPECT_EQ(call.state.texture, theme.textures[1].texture());
    // Texture 1 is 128 x 64.
    expectVertex(call.vertices[0], 5, 10, 0xFF112233u, 10 / 128.0f, -20 / 64.0f);
    expectVertex(call.vertices[1], 69, 10, 0xFFFFFFFFu, 74 / 128.0f, -20 / 64.0f);
    expectVertex(call.vertices[2], 5, 42, 0xFFFFFFFFu, 10 / 128.0f, 12 / 64.0f);
}

TEST_F(DrawFixture, GrassStripFollowsTheTopEdgeAndKeepsItsExtents) {
    // Topmost corner B, middle corner A: the strip runs from B to A.
    TerrainPolygon* p = triangle(0, -10, 100, -30, 50, 40);
    p->grass = true;
    terrain.drawFront(device, false, -10, -50);
    ASSERT_EQ(device.draws.size(), 2u);
    const DrawCall& strip = device.draws[1];
    EXPECT_EQ(strip.type, Primitive::TriangleFan);
    EXPECT_EQ(strip.primitives, 2);
    EXPECT_EQ(strip.state.texture, theme.overlays[kGrassImageSlot].texture());
    // Grass image 50 x 10: the 100-pixel edge repeats it twice, the 20-pixel strip twice.
    expectVertex(strip.vertices[0], 110, 20 - 9, 0xFFFFFFFFu, 0, 0);
    expectVertex(strip.vertices[1], 10, 40 - 9, 0xFFFFFFFFu, 2, 0);
    expectVertex(strip.vertices[2], 10, 40 + 11, 0xFFFFFFFFu, 2, 2);
    expectVertex(strip.vertices[3], 110, 20 + 11, 0xFFFFFFFFu, 0, 2);
    EXPECT_FLOAT_EQ(p->grassUExtent, 2.0f);
    EXPECT_FLOAT_EQ(p->grassVExtent, 2.0f);

    // Once computed the extents stay, even when the edge changes length.
    p->vertex[0]->x = 50;
    terrain.refreshPolygonsOf(p->vertex[0]);
    device.clearLog();
    terrain.drawFront(device, false, -10, -50);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_FLOAT_EQ(device.draws[1].vertices[1].u, 2.0f);

    // Wireframe draws the outline only.
    device.clearLog();
    terrain.drawFront(device, true, -10, -50);
    ASSERT_EQ(device.draws.size(), 1u);
    const DrawCall& outline = device.draws[0];
    EXPECT_EQ(outline.type, Primitive::LineStrip);
    EXPECT_EQ(outline.primitives, 3);
    EXPECT_EQ(outline.state.texture, nullptr);
    ASSERT_EQ(outline.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(outline.vertices[0].x, 60);
    EXPECT_FLOAT_EQ(outline.vertices[3].x, 60);
    EXPECT_FLOAT_EQ(outline.vertices[1].x, 110);
    for (const platform::Vertex& v : outline.vertices)
        EXPECT_EQ(v.colour, 0xFF000000u);
}

TEST_F(DrawFixture, MissingImagesLeaveTheStripOutAndTheTriangleUntextured) {
    render::Sprite emptyTextures[kTerrainTextureSlots];
    render::Sprite emptyOverlays[kOverlayImageSlots];
    for (render::Sprite& s : emptyTextures)
        s.setDevice(&device);
    terrain.setImages(emptyTextures, emptyOverlays);
    triangle(0, 0, 50, 0, 0, 50)->grass = true;
    terrain.drawFront(device, false, 0, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].state.texture, nullptr);
    EXPECT_FLOAT_EQ(device.draws[0].vertices[1].u, 0.0f);
}

TEST_F(DrawFixture, CullingTouchesTheViewInclusively) {
    // View 100 x 100 at camera (0, 0); a box touching an edge is drawn, one just beyond is not.
    struct Case {
        const char* what;
        float left, top;  // a 10 x 10 triangle with its box starting here
        bool drawn;
    };
    const Case cases[] = {
        {"right corner on the left edge", -10, 50, true}, {"just left of the view", -10.5f, 50, false},
        {"left corner on the right edge", 100, 50, true}, {"just right of the view", 100.5f, 50, false},
        {"bottom corner on the top edge", 50, -10, true}, {"just above the view", 50, -10.5f, false},
        {"top corner on the bottom edge", 50, 100, true}, {"just below the view", 50, 100.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        terrain.clear();
        triangle(c.left, c.top, c.left + 10, c.top, c.left, c.top + 10);
        for (bool wireframe : {false, true}) {
            device.clearLog();
            terrain.drawFront(device, wireframe, 0, 0);
            EXPECT_EQ(device.draws.size(), c.drawn ? 1u : 0u);
        }
    }
}

TEST_F(DrawFixture, LayersAndTheEditorTint) {
    for (int state : {0, 1, 2, 5}) {
        TerrainPolygon* p = triangle(0, 0, 50, 0, 0, 50, state);
        for (TerrainVertex* v : p->vertex)
            v->colour = 0xFF123456u;
    }
    auto colours = [&] {
        std::vector<std::uint32_t> out;
        for (const DrawCall& call : device.draws)
            out.push_back(call.vertices[0].colour);
        return out;
    };
    terrain.drawBack(device, 0, 0);
    EXPECT_EQ(colours(), (std::vector<std::uint32_t>{0xFF123456u}));
    device.clearLog();
    terrain.drawFront(device, false, 0, 0);
    EXPECT_EQ(colours(), (std::vector<std::uint32_t>{0xFF123456u, 0xFF123456u}));
    device.clearLog();
    terrain.drawAll(device, false, 0, 0);
    EXPECT_EQ(colours(), (std::vector<std::uint32_t>{0x64123456u, 0xFF123456u, 0xC8123456u, 0xFF123456u}));
    // The outlines are black whatever the layer.
    device.clearLog();
    terrain.drawAll(device, true, 0, 0);
    EXPECT_EQ(colours(), (std::vector<std::uint32_t>(4, 0xFF000000u)));
}

TEST_F(DrawFixture, VertexMarkersWithinSixteenPixelsOfTheView) {
    const float xs[] = {-16, -15.5f, 50, 115.5f, 116};
    for (float x : xs)
        terrain.addVertex(x, 50)->colour = 0xFF00FF00u;
    terrain.addVertex(50, -16);
    terrain.addVertex(50, 115.9f)->colour = 0xFF0000FFu;
    terrain.drawVertices(theme.marker, 0, 0);
    ASSERT_EQ(device.draws.size(), 4u);
    // The 8 x 8 marker is centred on the vertex.
    EXPECT_FLOAT_EQ(device.draws[0].vertices[0].x, -15.5f - 4);
    EXPECT_EQ(device.draws[0].vertices[0].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(device.draws[2].vertices[0].x, 115.5f - 4);
    EXPECT_FLOAT_EQ(device.draws[3].vertices[0].y, 115.9f - 4);
    EXPECT_EQ(device.draws[3].vertices[0].colour, 0xFF0000FFu);
    EXPECT_EQ(device.draws[0].state.texture, theme.marker.texture());
}

// One line per draw call with everything the device was given, to compare two draws.
std::vector<std::string> describe(const std::vector<DrawCall>& calls) {
    std::vector<std::string> out;
    for (const DrawCall& call : calls) {
        std::ostringstream line;
        line << static_cast<int>(call.type) << ' ' << call.primitives << ' ' << call.state.texture;
        for (const platform::Vertex& v : call.vertices)
            line << " (" << v.x << ',' << v.y << ',' << v.colour << ',' << v.u << ',' << v.v << ')';
        out.push_back(line.str());
    }
    return out;
}

// The draw looks only at the polygons of the view's columns and keeps them from frame to frame.
// A twin whose columns are unusable (a fake polygon with an endless corner, never in view) walks
// the whole list: both must draw the same calls in the same order for every layer, through the
// edits the editor makes and with a corner that is not a number.
TEST_F(DrawFixture, ColumnCullingDrawsWhatWalkingTheWholeListDraws) {
    Terrain walked;
    walked.setImages(theme.textures, theme.overlays);
    for (Terrain* t : {&terrain, &walked}) {
        t->viewWidth = 640;
        t->viewHeight = 480;
    }
    auto add = [&](float x0, float y0, float x1, float y1, float x2, float y2, int state, int slot) {
        for (Terrain* t : {&terrain, &walked}) {
            TerrainPolygon* p =
                t->addPolygon(t->addVertex(x0, y0), t->addVertex(x1, y1), t->addVertex(x2, y2), slot);
            p->state = state;
            p->grass = slot == 2;
        }
    };
    std::srand(7);
    auto coordinate = [](int range) {
        return static_cast<float>(std::rand() % range) + static_cast<float>(std::rand() % 4) * 0.25f;
    };
    for (int i = 0; i < 400; ++i) {
        const float x = coordinate(6000), y = -coordinate(800);
        add(x, y, x + coordinate(300), y, x + coordinate(300), y + coordinate(300), i % 3, i % 5 % 3);
    }
    add(-10000, -50, 10000, -50, 0, 0, kStateSolid, 0);
    // Its first corner's y is not a number: only the two others can put it in the view.
    add(3000, std::nanf(""), 3100, -100, 3050, -50, kStateSolid, 1);
    TerrainPolygon* stopper = walked.addPolygon(walked.addVertex(0, 1e6f), walked.addVertex(INFINITY, 1e6f),
                                                walked.addVertex(0, 2e6f), 0);
    stopper->state = kStateFake;

    // The same cameras in every stage, the first again at the end, so a stage starts where the
    // last one stopped: what was kept from before the edit is looked at again.
    std::vector<std::pair<int, int>> cameras{{2900, -500}, {2901, -500}, {-700, -300}, {6100, -900}};
    for (int i = 0; i < 40; ++i)
        cameras.push_back({std::rand() % 7200 - 700, -(std::rand() % 1100)});
    cameras.push_back(cameras.front());
    std::size_t drawn = 0;
    auto compare = [&](const char* stage) {
        for (const auto& [camX, camY] : cameras) {
            for (int layer = 0; layer < 4; ++layer) {
                std::vector<std::string> calls[2];
                int i = 0;
                for (Terrain* t : {&terrain, &walked}) {
                    device.clearLog();
                    if (layer == 0)
                        t->drawBack(device, camX, camY);
                    else if (layer == 3)
                        t->drawAll(device, false, camX, camY);
                    else
                        t->drawFront(device, layer == 2, camX, camY);
                    calls[i++] = describe(device.draws);
                }
                ASSERT_EQ(calls[0], calls[1])
                    << stage << " camera " << camX << ',' << camY << " layer " << layer;
                drawn += calls[0].size();
            }
        }
    };
    compare("built: ");
    EXPECT_GT(drawn, 2000u);  // the views do hold terrain
    for (Terrain* t : {&terrain, &walked}) {
        TerrainVertex* moved = t->firstPolygon()->next->vertex[1];
        moved->x += 700.0f;
        t->refreshPolygonsOf(moved);
    }
    compare("moved: ");
    // The editor changes a polygon's state in place, without a refresh.
    for (Terrain* t : {&terrain, &walked}) {
        int i = 0;
        for (TerrainPolygon& p : t->polygons())
            p.state = i++ % 7 == 0 ? (p.state + 1) % 3 : p.state;
    }
    compare("restated: ");
    for (Terrain* t : {&terrain, &walked})
        t->removePolygon(t->firstPolygon()->next->next);
    compare("removed: ");
    add(2800, -900, 3400, -900, 2800, 0, kStateHollow, 2);
    compare("grown: ");
}

TEST(OverlayDraw, CullingSweepAndPicking) {
    Theme theme;
    OverlayList list;
    list.setImages(theme.overlays);
    list.viewWidth = 100;
    list.viewHeight = 100;
    // Image 1 is 33 x 20: hw 16, hh 10.
    list.add(-16, 50, 1, 0xFFFFFFFFu);  // x + hw = camX: culled
    list.add(-15, 50, 1, 0x80FFFFFFu);  // x + hw = camX + 1: drawn
    Overlay* gone = list.add(50, 50, 1, 0xFFFFFFFFu);
    Overlay* turned = list.add(50, 50, 1, 0xFFFFFFFFu);
    turned->rotation = 90;
    list.add(50, 110, 1, 0xFFFFFFFFu);  // y - hh = camY + height: culled
    list.add(50, 109, 1, 0xFFFFFFFFu);  // drawn

    // Picking ignores the rotation and takes the later overlay.
    EXPECT_EQ(list.findAt(60, 55), turned);
    EXPECT_EQ(list.findAt(65.9f, 50), turned);
    EXPECT_EQ(list.findAt(66, 50), nullptr);  // 32 pixels wide, not 33
    gone->deleted = true;
    turned->deleted = false;
    EXPECT_EQ(list.count(), 6);
    EXPECT_EQ(list.findAt(60, 45), turned);

    list.draw(0, 0);
    EXPECT_EQ(list.count(), 5);
    ASSERT_EQ(theme.device.draws.size(), 3u);
    const DrawCall& first = theme.device.draws[0];
    EXPECT_EQ(first.type, Primitive::TriangleFan);
    EXPECT_EQ(first.state.texture, theme.overlays[1].texture());
    EXPECT_EQ(first.vertices[0].colour, 0x80FFFFFFu);
    EXPECT_FLOAT_EQ(first.vertices[0].x, -15 - 16);
    EXPECT_FLOAT_EQ(first.vertices[0].y, 50 - 10);
    // Turned by 90 degrees the top-left corner goes to (x + hh, y - hw), up to the angle constant.
    EXPECT_NEAR(theme.device.draws[1].vertices[0].x, 50 + 10, 0.01);
    EXPECT_NEAR(theme.device.draws[1].vertices[0].y, 50 - 16, 0.01);
    EXPECT_FLOAT_EQ(theme.device.draws[2].vertices[0].y, 109 - 10);
    // The swept node is gone from the links.
    for (Overlay* o = list.first(); o; o = o->next)
        EXPECT_FALSE(o->deleted);
}

TEST(FlagDraw, AnchorsCullingTintsAndPicks) {
    Theme theme;
    MapObjects objects;
    objects.flagImage = &theme.flag;  // 33 x 64
    objects.zoneImage = &theme.zone;  // 20 x 10
    objects.viewWidth = 100;
    objects.viewHeight = 100;
    battle::Army allied;
    allied.teamColour = 0xFF0000FFu;
    objects.addFlag(-16, 50);               // x + 16 = camX: culled
    Flag* near = objects.addFlag(-15, 50);  // drawn
    Flag* owned = objects.addFlag(50, 80);
    owned->owner = &allied;
    objects.addFlag(50, 0);    // y = camY: culled
    objects.addFlag(50, 132);  // y - 32 = camY + height: culled
    ArtilleryZone* zone = objects.addZone(300, 300);

    objects.drawFlags(0, 0, [](const battle::Army& army) { return army.teamColour; });
    ASSERT_EQ(theme.device.draws.size(), 2u);
    const DrawCall& first = theme.device.draws[0];
    EXPECT_EQ(first.state.texture, theme.flag.texture());
    // Top-left corner at (x - hw, y - h): not centred.
    EXPECT_FLOAT_EQ(first.vertices[0].x, -15 - 16);
    EXPECT_FLOAT_EQ(first.vertices[0].y, 50 - 64);
    EXPECT_FLOAT_EQ(first.vertices[2].x, -15 - 16 + 33);
    EXPECT_EQ(first.vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(theme.device.draws[1].vertices[0].colour, 0xFF0000FFu);

    // The editor draws every object untinted, without culling.
    theme.device.clearLog();
    objects.drawFlags(0, 0);
    objects.drawZones(0, 0);
    ASSERT_EQ(theme.device.draws.size(), 6u);
    EXPECT_EQ(theme.device.draws[2].vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(theme.device.draws[5].state.texture, theme.zone.texture());
    EXPECT_FLOAT_EQ(theme.device.draws[5].vertices[0].x, 300 - 10);
    EXPECT_FLOAT_EQ(theme.device.draws[5].vertices[0].y, 300 - 10);

    // Picks: the image standing on the point, the later object wins, the point itself is out.
    Flag* later = objects.addFlag(55, 80);
    EXPECT_EQ(objects.findFlagAt(52, 70), later);
    EXPECT_EQ(objects.findFlagAt(36, 60), owned);
    EXPECT_EQ(objects.findFlagAt(-15, 50), nullptr);
    EXPECT_EQ(objects.findFlagAt(-15, 49), near);
    EXPECT_EQ(objects.findFlagAt(34, 70), nullptr);
    EXPECT_EQ(objects.findZoneAt(300, 295), zone);
    EXPECT_EQ(objects.findZoneAt(300, 300), nullptr);
    EXPECT_EQ(objects.findZoneAt(310, 295), nullptr);
}

}  // namespace
}  // namespace world
