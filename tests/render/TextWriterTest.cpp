/*
 * Checks TextWriter against the RecordingDevice, which records each text draw and refuses the font
 * faces listed in missingFaces. create asks the device for a font whose height matches
 * mulDiv(size, 96, 72). draw passes the truncated point, the colour and the text, with flags that
 * differ only in the lowest bit between left-aligned and centred. release drops the font, and
 * without a font nothing reaches the device.
 */
#include "render/TextWriter.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/testing/RecordingDevice.h"

namespace {

using platform::testing::FakeFont;
using platform::testing::RecordingDevice;

// mulDiv(a, b, c) rounds a * b / c half away from zero and keeps the product wider than 32 bits.
// It returns -1 for a zero divisor or for a result outside int; INT_MAX * 4 / 2 is twice INT_MAX.
TEST(MulDiv, RoundsHalfAwayFromZeroAndFlagsBadInput) {
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {8, 96, 72, 11},                                             // 10.67
        {16, 96, 72, 21},                                            // 21.33
        {60, 96, 72, 80},         {-8, 96, 72, -11}, {1, 3, 2, 2},   // 1.5 goes up
        {-1, 3, 2, -2},           {1, 3, -2, -2},    {5, 1, 0, -1},  // no divisor
        {INT_MAX, 4, 2, -1},                                         // does not fit
        {INT_MAX, 2, 2, INT_MAX},                                    // intermediate beyond 32 bits is fine
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render::mulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
    }
}

class TextWriterTest : public ::testing::Test {
  protected:
    RecordingDevice device;
    render::TextWriter writer;
};

// 8 * 96 / 72 = 10.67 rounds to 11, and size 16 gives 21.33, so 21.
TEST_F(TextWriterTest, CreateAsksForTheCharacterHeightInPixels) {
    writer.create("Arial", 8, &device);
    ASSERT_TRUE(writer.hasFont());
    const auto* font = dynamic_cast<const FakeFont*>(writer.font());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->face, "Arial");
    EXPECT_EQ(font->height, 11);
    EXPECT_EQ(writer.device(), &device);

    // A second create replaces the font.
    writer.create("Apple Butter", 16, &device);
    font = dynamic_cast<const FakeFont*>(writer.font());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->face, "Apple Butter");
    EXPECT_EQ(font->height, 21);
}

TEST_F(TextWriterTest, DrawAnchorsOnTheTruncatedPoint) {
    writer.create("Arial", 8, &device);
    struct Case {
        float x, y;
        bool centred;
        int left, top;
        std::uint32_t flags;
    };
    // Truncation goes toward zero: -0.5 gives 0 and -3.7 gives -3. Values beyond int are clamped
    // to INT_MAX and INT_MIN.
    const Case cases[] = {
        {10.9f, -0.5f, false, 10, 0, 0x104},
        {-3.7f, 2.2f, true, -3, 2, 0x105},
        {400.0f, 300.5f, true, 400, 300, 0x105},
        {3e9f, -3e9f, false, INT_MAX, INT_MIN, 0x104},  // pinned, not undefined
    };
    for (const Case& c : cases) {
        // clearLog keeps each case's draw as the only one recorded.
        device.clearLog();
        writer.draw(c.x, c.y, 0xFF102030, "VICTORY", c.centred);
        ASSERT_EQ(device.texts.size(), 1u);
        const auto& t = device.texts[0];
        EXPECT_EQ(t.font, writer.font());
        EXPECT_EQ(t.left, c.left) << c.x;
        EXPECT_EQ(t.top, c.top) << c.y;
        EXPECT_EQ(t.flags, c.flags);
        EXPECT_EQ(t.colour, 0xFF102030u);
        EXPECT_EQ(t.text, "VICTORY");
    }
}

TEST_F(TextWriterTest, WithoutAFontNothingIsDrawnAndReleaseIsAlwaysSafe) {
    // A release before any create, draws without a font and a failed create must each leave the
    // log empty.
    writer.release();  // never created
    writer.draw(1, 1, 0xFFFFFFFF, "x", false);
    device.missingFaces.insert("Astonished");
    writer.create("Astonished", 60, &device);
    EXPECT_FALSE(writer.hasFont());
    writer.draw(1, 1, 0xFFFFFFFF, "x", false);
    EXPECT_TRUE(device.texts.empty());

    writer.create("Arial", 8, &device);
    ASSERT_TRUE(writer.hasFont());
    writer.release();
    EXPECT_FALSE(writer.hasFont());
    writer.release();
    writer.draw(1, 1, 0xFFFFFFFF, "x", false);
    EXPECT_TRUE(device.texts.empty());
}

}  // namespace
