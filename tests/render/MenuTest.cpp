/*
 * Tests render::Menu, a panel at a screen position holding items placed relative to it, using a
 * SequenceDevice that logs draws and text in one list. draw tiles the body image over the panel
 * and draws its outline. Then, for each visible item on the current page, it draws a textured
 * quad, an outline and a centred label. hitTest finds the latest added visible item under a point
 * and stores it in hovered, and later draws use hovered to pick the hot colours. The fixture loads
 * two sprites of known size and places the panel at 100,50 with a size of 200 by 100.
 */
#include "render/Menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/testing/RecordingDevice.h"

namespace {

using platform::AddressMode;
using platform::Primitive;
using platform::testing::DrawCall;
using platform::testing::RecordingDevice;

// Keeps draws and texts in one sequence, so the order between them can be checked.
class SequenceDevice : public RecordingDevice {
  public:
    // Draw and text calls in the order made; fans are logged as "quad" and line strips as
    // "outline".
    std::vector<std::string> sequence;
    void draw(Primitive type, int primitives, const platform::Vertex* vertices) override {
        RecordingDevice::draw(type, primitives, vertices);
        sequence.push_back(type == Primitive::TriangleFan ? "quad"
                           : type == Primitive::LineStrip ? "outline"
                                                          : "other");
    }
    void drawText(const platform::Font& font, int left, int top, std::uint32_t colour, const char* text,
                  std::uint32_t flags) override {
        RecordingDevice::drawText(font, left, top, colour, text, flags);
        sequence.push_back(std::string("text:") + text);
    }
};

// A closed rectangle outline is four line segments through five vertices, starting and ending at
// the top-left. It is untextured, at depth 0.5 with rhw 0.1.
void expectOutline(const DrawCall& call, float left, float top, float right, float bottom,
                   std::uint32_t colour) {
    ASSERT_EQ(call.type, Primitive::LineStrip);
    ASSERT_EQ(call.primitives, 4);
    ASSERT_EQ(call.vertices.size(), 5u);
    EXPECT_EQ(call.state.texture, nullptr);
    const float xs[5] = {left, right, right, left, left};
    const float ys[5] = {top, top, bottom, bottom, top};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(call.vertices[i].x, xs[i]);
        EXPECT_FLOAT_EQ(call.vertices[i].y, ys[i]);
        EXPECT_FLOAT_EQ(call.vertices[i].z, 0.5f);
        EXPECT_FLOAT_EQ(call.vertices[i].rhw, 0.1f);
        EXPECT_EQ(call.vertices[i].colour, colour);
    }
}

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The recording device reports these pixel sizes for the named images, and they set the
        // texture repeat counts checked below.
        device.imageSizes["stone.bmp"] = {64, 32};
        device.imageSizes["stone2.bmp"] = {16, 16};
        stone.setDevice(&device);
        stone2.setDevice(&device);
        ASSERT_TRUE(stone.load("stone.bmp", 0));
        ASSERT_TRUE(stone2.load("stone2.bmp", 0));
        font.create("Arial", 8, &device);
        // Every item coordinate is offset by this position, so an item at 10,20 sits at 110,70 on
        // screen.
        menu.setPosition(100, 50);
        menu.setSize(200, 100);
    }
    render::MenuItem* add(float x, float y, float w, float h, int page, const char* label) {
        // Every item added here uses stone2 and the same normal and hot colour pair, and differs
        // only in place, page and label.
        return menu.addItem(x, y, w, h, 0, page, &stone2, &font, 0xFF111111, 0xFF222222, label);
    }
    SequenceDevice device;
    render::Sprite stone, stone2;
    render::TextWriter font;
    render::Menu menu;
};

TEST_F(MenuTest, AddItemFillsEveryField) {
    render::MenuItem* item =
        menu.addItem(10, 20, 40, 30, 7, 2, &stone2, &font, 0xFF111111, 0xFF222222, "Start");
    ASSERT_EQ(menu.items().size(), 1u);
    EXPECT_EQ(menu.items()[0].get(), item);
    EXPECT_EQ(item->x, 10);
    EXPECT_EQ(item->y, 20);
    EXPECT_EQ(item->width, 40);
    EXPECT_EQ(item->height, 30);
    EXPECT_EQ(item->tag, 7);
    EXPECT_EQ(item->page, 2);
    EXPECT_EQ(item->image, &stone2);
    EXPECT_EQ(item->font, &font);
    EXPECT_EQ(item->normalFill, 0xFF111111u);
    // addItem uses the normal colour for both fill and outline, and likewise the hot colour; the
    // text colour starts white.
    EXPECT_EQ(item->normalOutline, 0xFF111111u);
    EXPECT_EQ(item->hotFill, 0xFF222222u);
    EXPECT_EQ(item->hotOutline, 0xFF222222u);
    EXPECT_EQ(item->textColour, 0xFFFFFFFFu);
    EXPECT_TRUE(item->visible);
    EXPECT_FALSE(item->switchedOn);
    EXPECT_STREQ(item->label, "Start");

    render::Menu fresh;
    EXPECT_EQ(fresh.width, 640);
    EXPECT_EQ(fresh.height, 480);
    EXPECT_TRUE(fresh.visible);
    EXPECT_EQ(fresh.outlineColour, 0xFF000000u);
    EXPECT_EQ(fresh.bodyColour, 0xFFFFFFFFu);
}

TEST_F(MenuTest, LabelsAreCutAt127Characters) {
    // A 127-character label fits exactly. A longer one keeps its first 127 characters and is
    // terminated at index 127, both when added and through setLabel.
    const std::string exact(127, 'a');
    const std::string longer = std::string(127, 'b') + std::string(300, 'c');
    render::MenuItem* a = add(0, 0, 1, 1, 0, exact.c_str());
    render::MenuItem* b = add(0, 0, 1, 1, 0, longer.c_str());
    EXPECT_EQ(std::string(a->label), exact);
    EXPECT_EQ(std::string(b->label), std::string(127, 'b'));
    b->setLabel(std::string(500, 'z'));
    EXPECT_EQ(std::strlen(b->label), 127u);
    EXPECT_EQ(b->label[127], '\0');
    b->setLabel("Hard");
    EXPECT_STREQ(b->label, "Hard");
}

TEST_F(MenuTest, DrawsBodyOutlineThenImageOutlineLabelPerItem) {
    menu.setBodyImage(&stone);
    menu.setColours(0xC0FFFFFF, 0xFF000000);
    add(10, 20, 40, 30, 0, "One");
    add(60, 20, 45, 31, 0, "Two");
    menu.draw();

    // The body quad and the panel outline come first, then each item's quad, outline and label in
    // the order the items were added.
    EXPECT_EQ(device.sequence, (std::vector<std::string>{"quad", "outline", "quad", "outline", "text:One",
                                                         "quad", "outline", "text:Two"}));
    ASSERT_EQ(device.draws.size(), 6u);
    // Body: the stone repeated at its natural size over 200 x 100.
    const DrawCall& body = device.draws[0];
    EXPECT_EQ(body.state.texture, stone.texture());
    EXPECT_EQ(body.vertices[0].colour, 0xC0FFFFFFu);
    EXPECT_FLOAT_EQ(body.vertices[0].x, 100);
    EXPECT_FLOAT_EQ(body.vertices[2].x, 300);
    EXPECT_FLOAT_EQ(body.vertices[2].y, 150);
    // The body repeats the 64 by 32 stone across the 200 by 100 panel: u = 200/64 = 3.125 and v =
    // 100/32 = 3.125.
    EXPECT_FLOAT_EQ(body.vertices[2].u, 200.0f / 64);
    EXPECT_FLOAT_EQ(body.vertices[2].v, 100.0f / 32);
    expectOutline(device.draws[1], 100, 50, 300, 150, 0xFF000000);

    const DrawCall& first = device.draws[2];
    EXPECT_EQ(first.state.texture, stone2.texture());
    EXPECT_FLOAT_EQ(first.vertices[0].x, 110);
    EXPECT_FLOAT_EQ(first.vertices[0].y, 70);
    EXPECT_FLOAT_EQ(first.vertices[2].x, 150);
    EXPECT_FLOAT_EQ(first.vertices[2].y, 100);
    // The item quad tiles the 16 by 16 stone2 over 40 by 30, giving u = 2.5 and v = 1.875.
    EXPECT_FLOAT_EQ(first.vertices[2].u, 40.0f / 16);
    EXPECT_FLOAT_EQ(first.vertices[2].v, 30.0f / 16);
    EXPECT_EQ(first.vertices[0].colour, 0xFF111111u);
    expectOutline(device.draws[3], 110, 70, 150, 100, 0xFF111111);

    // Labels centred on the item at float halves, then truncated: (160 + 22.5, 70 + 15.5).
    ASSERT_EQ(device.texts.size(), 2u);
    // First label: (110 + 40/2, 70 + 30/2) = (130, 85).
    EXPECT_EQ(device.texts[0].left, 130);
    EXPECT_EQ(device.texts[0].top, 85);
    EXPECT_EQ(device.texts[1].left, 182);
    EXPECT_EQ(device.texts[1].top, 85);
    EXPECT_EQ(device.texts[1].flags, platform::kTextNoClip | platform::kTextVCenter | platform::kTextCenter);
    EXPECT_EQ(device.texts[1].colour, 0xFFFFFFFFu);

    // The sprite's own coordinates are back to the defaults after the repeated draws.
    stone.draw(0, 0, false, 0xFFFFFFFF);
    EXPECT_FLOAT_EQ(device.draws.back().vertices[2].u, 1.0f);
    EXPECT_FLOAT_EQ(device.draws.back().vertices[2].v, 1.0f);
}

TEST_F(MenuTest, HotItemsUseTheHotPair) {
    render::MenuItem* plain = add(0, 0, 10, 10, 0, "plain");
    render::MenuItem* hovered = add(20, 0, 10, 10, 0, "hovered");
    render::MenuItem* on = add(40, 0, 10, 10, 0, "on");
    plain->textColour = 0xFF00FF00;
    on->switchedOn = true;
    // The middle item is hovered at screen 125,55 and the third is switched on. Both take the hot
    // fill, while the first keeps the normal fill and its own text colour.
    ASSERT_EQ(menu.hitTest(125, 55), hovered);
    menu.draw();
    ASSERT_EQ(device.draws.size(), 6u);  // no body image: items only
    const std::uint32_t fills[3] = {0xFF111111, 0xFF222222, 0xFF222222};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(device.draws[2 * i].vertices[0].colour, fills[i]);
        EXPECT_EQ(device.draws[2 * i + 1].vertices[0].colour, fills[i]);
    }
    EXPECT_EQ(device.texts[0].colour, 0xFF00FF00u);
}

TEST_F(MenuTest, OutlinesAndMirroring) {
    // Without a body image the panel has no body and no outline, whatever its outline colour;
    // an item outline is drawn whatever its colour, and the address mode stays at wrap.
    menu.setColours(0xFFFFFFFF, 0xFFFF0000);
    render::MenuItem* item = add(0, 0, 10, 10, 0, "x");
    item->normalOutline = 0;
    menu.draw();
    EXPECT_EQ(device.sequence, (std::vector<std::string>{"quad", "outline", "text:x"}));
    // The item outline is drawn even in colour 0.
    EXPECT_EQ(device.draws[1].vertices[0].colour, 0u);
    EXPECT_EQ(device.current.addressU, AddressMode::Wrap);

    // Outline colour 0 with a body image: body only.
    device.sequence.clear();
    menu.clearItems();
    menu.setBodyImage(&stone);
    menu.setColours(0xFFFFFFFF, 0);
    menu.draw();
    EXPECT_EQ(device.sequence, (std::vector<std::string>{"quad"}));

    // The mirror addressing of a body draw stays on for everything drawn later.
    EXPECT_EQ(device.draws.back().state.addressU, AddressMode::Mirror);
    EXPECT_EQ(device.draws.back().state.addressV, AddressMode::Mirror);
    // A later drawQuad with repeats above 1 is still recorded with mirror addressing, because
    // nothing has reset it since the body draw.
    stone2.drawQuad(0, 0, 10, 0, 10, 10, 0, 10, 0xFFFFFFFF, 1.5f, 1.5f);
    EXPECT_EQ(device.draws.back().state.addressU, AddressMode::Mirror);
    EXPECT_EQ(device.draws.back().state.addressV, AddressMode::Mirror);
}

TEST_F(MenuTest, HitTestsAreStrictAndTheLaterItemWins) {
    render::MenuItem* item = add(10, 20, 40, 30, 0, "a");  // screen 110..150 x 70..100
    struct Case {
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {130, 85, true},  {110.01f, 70.01f, true}, {149.99f, 99.99f, true}, {110, 85, false},
        {150, 85, false}, {130, 70, false},        {130, 100, false},       {109, 85, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu.hitTest(c.x, c.y), c.hit ? item : nullptr) << c.x << "," << c.y;
        // On a visible panel, each hit test sets hovered to its result, including null on a miss.
        EXPECT_EQ(menu.hovered, c.hit ? item : nullptr);
    }

    render::MenuItem* later = add(30, 20, 40, 30, 0, "b");  // overlaps 130..150
    // In the overlap from 130 to 150 the later item wins. Once hidden, it no longer catches the
    // point.
    EXPECT_EQ(menu.hitTest(140, 85), later);
    EXPECT_EQ(menu.hitTest(120, 85), item);
    later->visible = false;
    EXPECT_EQ(menu.hitTest(140, 85), item);

    // The panel's own border.
    EXPECT_TRUE(menu.contains(101, 51));
    // contains is strict too: the panel spans 100 to 300 by 50 to 150, and points on its border
    // are outside.
    EXPECT_TRUE(menu.contains(299, 149));
    EXPECT_FALSE(menu.contains(100, 80));
    EXPECT_FALSE(menu.contains(300, 80));
    EXPECT_FALSE(menu.contains(200, 50));
    EXPECT_FALSE(menu.contains(200, 150));
}

TEST_F(MenuTest, PagesSelectWhatIsDrawnAndHit) {
    // Page -1 shows an item on every page. The page-3 item is drawn and hit only while the page is
    // 3.
    render::MenuItem* everyPage = add(0, 0, 10, 10, -1, "all");
    render::MenuItem* pageThree = add(20, 0, 10, 10, 3, "three");
    for (int page : {0, 3, 5}) {
        SCOPED_TRACE(page);
        menu.setPage(page);
        device.clearLog();
        device.sequence.clear();
        menu.draw();
        EXPECT_EQ(menu.hitTest(105, 55), everyPage);
        EXPECT_EQ(menu.hitTest(125, 55), page == 3 ? pageThree : nullptr);
        std::vector<std::string> expected{"quad", "outline", "text:all"};
        if (page == 3)
            expected.insert(expected.end(), {"quad", "outline", "text:three"});
        EXPECT_EQ(device.sequence, expected);
    }
}

TEST_F(MenuTest, AHiddenPanelKeepsItsHoveredItem) {
    render::MenuItem* item = add(0, 0, 10, 10, 0, "a");
    ASSERT_EQ(menu.hitTest(105, 55), item);
    // A hidden panel hits nothing and draws nothing, but leaves hovered unchanged.
    menu.visible = false;
    EXPECT_EQ(menu.hitTest(300, 300), nullptr);
    EXPECT_EQ(menu.hovered, item);
    EXPECT_FALSE(menu.contains(105, 55));
    menu.draw();
    EXPECT_TRUE(device.sequence.empty());

    // Shown again it still draws the item hot until the next hit test.
    menu.visible = true;
    menu.draw();
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(device.draws[0].vertices[0].colour, 0xFF222222u);
    device.clearLog();
    // A miss on the visible panel clears hovered, so the item returns to its normal fill on the
    // next draw.
    menu.hitTest(300, 300);
    menu.draw();
    EXPECT_EQ(device.draws[0].vertices[0].colour, 0xFF111111u);
}

TEST_F(MenuTest, ClearItemsFreesThemAndForgetsTheHoveredOne) {
    add(0, 0, 10, 10, 0, "a");
    add(20, 0, 10, 10, 0, "b");
    ASSERT_NE(menu.hitTest(105, 55), nullptr);
    // clearItems empties the list and nulls hovered, so no pointer to a freed item is left for
    // draw or later hit tests.
    menu.clearItems();
    EXPECT_TRUE(menu.items().empty());
    EXPECT_EQ(menu.hovered, nullptr);
    menu.draw();
    EXPECT_TRUE(device.sequence.empty());
    EXPECT_EQ(menu.hitTest(105, 55), nullptr);
}

}  // namespace
