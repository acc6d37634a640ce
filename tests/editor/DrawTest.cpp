// What one editor frame draws, and in which order.
#include "EditorRig.h"

namespace editor_test {
namespace {

// A name for each draw call: the image file without folders and ending, or the kind of line.
std::string labelOf(const DrawCall& d) {
    if (auto* t = dynamic_cast<const FakeTexture*>(d.state.texture)) {
        std::string name = t->path.substr(t->path.rfind('/') + 1);
        return name.substr(0, name.rfind('.'));
    }
    if (d.type == platform::Primitive::LineList)
        return d.vertices.size() == 2 ? "tick" : "edges";
    if (d.type == platform::Primitive::LineStrip)
        return d.vertices[0].colour == 0xFFFF0000u ? "hoverOutline" : "outline";
    return "untextured";
}

std::vector<std::string> labels(const RecordingDevice& device) {
    std::vector<std::string> out;
    for (const auto& d : device.draws)
        out.push_back(labelOf(d));
    return out;
}

std::size_t firstOf(const std::vector<std::string>& all, const std::string& label) {
    return static_cast<std::size_t>(std::find(all.begin(), all.end(), label) - all.begin());
}

TEST(EditorDrawing, AFrameDrawsItsLayersInOrder) {
    Rig rig(800, 600);
    auto& map = rig.map();
    auto* a = map.terrain.addVertex(100, -200);
    auto* b = map.terrain.addVertex(300, -200);
    auto* c = map.terrain.addVertex(200, -20);
    auto* p = map.terrain.addPolygon(a, b, c, 0);
    map.background.add(400, -300, 1, 0xFFFFFFFFu);
    map.foreground.add(450, -300, 2, 0xFFFFFFFFu);
    map.objects.addFlag(500, 0);
    map.objects.addZone(550, 0);
    rig.state().selectedPolygon = p;
    rig.tab(Rig::kView);
    rig.clickItem(rig.panel().viewBackground);
    rig.tab(Rig::kPolygons);
    rig.clickItem(rig.panel().selectPolygons);
    rig.state().selectedPolygon = p;
    // The cursor over the triangle, so it is outlined as hovered.
    rig.input().cursorX = 200 - rig.state().cameraX;
    rig.input().cursorY = -150 - rig.state().cameraY;
    rig.frame();

    EXPECT_EQ(rig.device().lastClear, 0xFFFFFFFFu);
    const auto all = labels(rig.device());
    const std::vector<std::string> order = {"BACKGROUND1", "ov01",    "ov02",   "flag",         "bombzone",
                                            "texture0",    "outline", "vertex", "hoverOutline", "tick",
                                            "edges",       "stone",   "stone2", "cursor"};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        ASSERT_LT(firstOf(all, order[i]), all.size()) << order[i];
        EXPECT_LT(firstOf(all, order[i]), firstOf(all, order[i + 1]))
            << order[i] << " before " << order[i + 1];
    }
    // The selected triangle is filled red with its own texture after the vertices, in world
    // texture coordinates (32-pixel test texture), as a fan of one triangle.
    const DrawCall* fan = nullptr;
    for (const auto& d : rig.device().draws) {
        if (d.type == platform::Primitive::TriangleFan && d.vertices.size() == 3)
            fan = &d;
    }
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->vertices[0].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(fan->vertices[1].u, 300.0f / 32.0f);
    EXPECT_FLOAT_EQ(fan->vertices[1].v, -200.0f / 32.0f);
    EXPECT_FLOAT_EQ(fan->vertices[1].x, 300.0f + 32.0f);
    EXPECT_FLOAT_EQ(fan->vertices[0].rhw, 0.1f);
    // The cursor is the last picture; the panel's texts and the log come after.
    EXPECT_EQ(all.back(), "cursor");
}

TEST(EditorDrawing, RulerTicksEveryTwoHundredPixelsNeverLeftOfZero) {
    Rig rig(800, 600);
    rig.frame();
    auto ticks = [&] {
        std::vector<float> xs;
        for (const auto& d : rig.device().draws) {
            if (d.type == platform::Primitive::LineList && d.vertices.size() == 2) {
                EXPECT_EQ(d.vertices[0].colour, 0xFF00FF00u);
                EXPECT_FLOAT_EQ(d.vertices[1].y - d.vertices[0].y, 10.0f);
                xs.push_back(d.vertices[0].x);
            }
        }
        return xs;
    };
    EXPECT_EQ(ticks(), (std::vector<float>{32, 232, 432, 632, 832}));
    auto texts = rig.texts();
    for (const char* label : {"0", "10", "20", "30", "40"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;

    rig.state().cameraX = -500.5f;
    rig.frame();
    EXPECT_EQ(ticks(), (std::vector<float>{500.5f, 700.5f, 900.5f}));

    // The playable area's edges: along y = 0 to the right edge, and up from the origin.
    const DrawCall* edges = nullptr;
    for (const auto& d : rig.device().draws) {
        if (d.type == platform::Primitive::LineList && d.vertices.size() == 4)
            edges = &d;
    }
    ASSERT_NE(edges, nullptr);
    const float oy = -rig.state().cameraY;
    EXPECT_FLOAT_EQ(edges->vertices[0].x, 500.5f);
    EXPECT_FLOAT_EQ(edges->vertices[0].y, oy);
    EXPECT_FLOAT_EQ(edges->vertices[1].x, 800.0f);
    EXPECT_FLOAT_EQ(edges->vertices[3].x, 500.5f);
    EXPECT_FLOAT_EQ(edges->vertices[3].y, 0.0f);
}

TEST(EditorDrawing, OnlyTheTerrainOverlaysAndVerticesUseTheWholePixelCamera) {
    Rig rig(800, 600);
    rig.map().terrain.addVertex(100, -100);
    rig.map().objects.addFlag(300, 0);
    rig.frame();
    rig.state().cameraX = -32.75f;
    rig.frame();
    const auto vertex = rig.drawsOf("Graphics/vertex.bmp");
    const auto flag = rig.drawsOf("Graphics/flag.bmp");
    ASSERT_EQ(vertex.size(), 1u);
    ASSERT_EQ(flag.size(), 1u);
    // The vertex at 100 + 32 (camera toward zero) less half its 32-px image.
    EXPECT_FLOAT_EQ(vertex[0].vertices[0].x + 16.0f, 132.0f);
    // The flag with the unrounded camera: foot at 300 + 32.75, image 32 wide.
    EXPECT_FLOAT_EQ(flag[0].vertices[0].x + 16.0f, 332.75f);
}

}  // namespace
}  // namespace editor_test
