#include "platform/real/ImageFile.h"

#include <gtest/gtest.h>

#include "Fixtures.h"

using platform::ImageData;
using platform::readImageFile;

namespace {

constexpr std::uint32_t kKey = 0xFFFF00FF;

TEST(ImageFile, Bmp24KeysOnlyTheExactColour) {
    std::vector<std::uint32_t> px = {0xFFFF0000, kKey, 0xFF0000FF, 0xFF00FF00, 0xFFFF00FE, 0xFF000000};
    std::string path = fixtures::tempPath("rgb24.bmp");
    fixtures::writeFile(path, fixtures::bmp(3, 2, 24, px));

    ImageData keyed;
    ASSERT_TRUE(readImageFile(path, kKey, keyed));
    EXPECT_EQ(keyed.width, 3);
    EXPECT_EQ(keyed.height, 2);
    std::vector<std::uint32_t> expected = px;
    expected[1] = 0;  // a near-miss (0xFFFF00FE) and black stay
    EXPECT_EQ(keyed.argb, expected);

    ImageData plain;
    ASSERT_TRUE(readImageFile(path, 0, plain));
    EXPECT_EQ(plain.argb, px);
}

TEST(ImageFile, Bmp8And32AreOpaque) {
    std::string p8 = fixtures::tempPath("pal8.bmp");
    fixtures::writeFile(p8, fixtures::bmp(2, 2, 8, {}, {0, 1, 1, 0}, {kKey, 0xFFFFFF00}));
    ImageData img8;
    ASSERT_TRUE(readImageFile(p8, kKey, img8));
    EXPECT_EQ(img8.argb, (std::vector<std::uint32_t>{0, 0xFFFFFF00, 0xFFFFFF00, 0}));

    // A 32-bit bitmap whose fourth byte is unused reads as opaque, so opaque keys still match.
    std::string p32 = fixtures::tempPath("rgb32.bmp");
    fixtures::writeFile(p32, fixtures::bmp(2, 1, 32, {0xFF123456, kKey}));
    ImageData img32;
    ASSERT_TRUE(readImageFile(p32, kKey, img32));
    EXPECT_EQ(img32.argb, (std::vector<std::uint32_t>{0xFF123456, 0}));
}

TEST(ImageFile, TgaAlphaOrientationAndRle) {
    // Top row uniform (one RLE run), bottom row mixed (raw packet).
    std::vector<std::uint32_t> px = {0x80102030, 0x80102030, 0x80102030, 0x80102030,
                                     0xFF102030, kKey,       0x00000000, 0x7FFFFFFF};
    struct Case {
        int bpp;
        bool rle;
        bool topDown;
    };
    for (Case c : {Case{32, true, false}, Case{32, false, true}, Case{32, true, true}, Case{24, true, false},
                   Case{24, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bit, rle " << c.rle << ", top-down " << c.topDown);
        std::string path = fixtures::tempPath("img.tga");
        fixtures::writeFile(path, fixtures::tga(4, 2, c.bpp, px, c.rle, c.topDown));
        ImageData img;
        ASSERT_TRUE(readImageFile(path, kKey, img));
        ASSERT_EQ(img.width, 4);
        ASSERT_EQ(img.height, 2);
        std::vector<std::uint32_t> expected = px;
        if (c.bpp == 24) {
            for (auto& e : expected)
                e |= 0xFF000000;  // no alpha channel: opaque
        }
        expected[5] = 0;  // the key; the key's alpha must match too, so 0xFF102030 != 0x80102030
        EXPECT_EQ(img.argb, expected);
    }
}

TEST(ImageFile, UnreadableFilesFailAndLeaveTheOutputAlone) {
    std::string garbage = fixtures::tempPath("garbage.bmp");
    fixtures::writeFile(garbage, {'B', 'M', 1, 2, 3});
    std::string headerOnly = fixtures::tempPath("header-only.tga");
    auto full = fixtures::tga(4, 4, 32, std::vector<std::uint32_t>(16, 0xFF00FF00), false, false);
    full.resize(18);
    fixtures::writeFile(headerOnly, full);
    std::string empty = fixtures::tempPath("empty.bmp");
    fixtures::writeFile(empty, {});
    std::string cutTga = fixtures::tempPath("cut.tga");
    full = fixtures::tga(4, 4, 32, std::vector<std::uint32_t>(16, 0xFF00FF00), true, false);
    full.resize(full.size() - 3);
    fixtures::writeFile(cutTga, full);
    std::string cutBmp = fixtures::tempPath("cut.bmp");
    auto bmp = fixtures::bmp(16, 16, 24, std::vector<std::uint32_t>(256, 0xFF336699));
    bmp.resize(bmp.size() / 2);
    fixtures::writeFile(cutBmp, bmp);

    for (const std::string& path :
         {fixtures::tempPath("does-not-exist.bmp"), garbage, headerOnly, empty, cutTga, cutBmp}) {
        SCOPED_TRACE(path);
        ImageData img;
        img.width = 7;
        EXPECT_FALSE(readImageFile(path, 0, img));
        EXPECT_EQ(img.width, 7);
        EXPECT_TRUE(img.argb.empty());
    }
}

}  // namespace
