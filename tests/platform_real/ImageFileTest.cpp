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

// A bottom-up BMP of one row of packed colour indices: `header` 40 (palette entries of four
// bytes) or 12 (the old header, entries of three bytes).
std::vector<std::uint8_t> palettedRow(int header, int width, int bpp,
                                      const std::vector<std::uint32_t>& palette,
                                      const std::vector<std::uint8_t>& row) {
    const auto entryBytes = static_cast<std::uint32_t>(header == 12 ? 3 : 4);
    const auto offset = static_cast<std::uint32_t>(14 + header + palette.size() * entryBytes);
    std::vector<std::uint8_t> b{'B', 'M'};
    fixtures::put32(b, offset + static_cast<std::uint32_t>(row.size()));
    fixtures::put32(b, 0);
    fixtures::put32(b, offset);
    fixtures::put32(b, static_cast<std::uint32_t>(header));
    if (header == 12) {
        fixtures::put16(b, static_cast<unsigned>(width));
        fixtures::put16(b, 1);
    } else {
        fixtures::put32(b, static_cast<std::uint32_t>(width));
        fixtures::put32(b, 1);
    }
    fixtures::put16(b, 1);
    fixtures::put16(b, static_cast<unsigned>(bpp));
    if (header != 12) {
        for (std::uint32_t field : {0u, static_cast<std::uint32_t>(row.size()), 2835u, 2835u,
                                    static_cast<std::uint32_t>(palette.size()), 0u})
            fixtures::put32(b, field);
    }
    for (std::uint32_t c : palette) {
        for (std::uint32_t byte = 0; byte < entryBytes; ++byte)
            b.push_back(byte < 3 ? static_cast<std::uint8_t>(c >> (8 * byte)) : 0);
    }
    b.insert(b.end(), row.begin(), row.end());
    return b;
}

TEST(ImageFile, PalettedPixelsPastThePaletteReadAsBlackEveryTime) {
    constexpr std::uint32_t B = 0xFF000000, W = 0xFFFFFFFF, R = 0xFFFF0000, G = 0xFF00FF00;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint32_t> pixels;
    };
    const Case cases[] = {
        // Index 1 with only colour 0 in the file.
        {"one-colour.bmp", palettedRow(40, 3, 8, {R}, {0, 1, 0, 0}), {R, B, R}},
        // No palette at all, and bytes enough after the header for every row.
        {"no-palette.bmp", palettedRow(40, 3, 1, {}, {0xA0, 0, 0, 0}), {B, B, B}},
        {"old-no-palette.bmp",
         palettedRow(12, 8, 1, {}, std::vector<std::uint8_t>(16, 0xA0)),
         {B, B, B, B, B, B, B, B}},
        {"four-bit.bmp", palettedRow(40, 3, 4, {G, W}, {0x12, 0x10, 0, 0}), {W, B, W}},
        // Within the palette, the last pixel of a row sits in the low bits.
        {"two-colour.bmp", palettedRow(40, 3, 1, {B, W}, {0xA0, 0, 0, 0}), {W, B, W}},
        // The old header's palette has three bytes an entry; all of it is read.
        {"old-header.bmp", palettedRow(12, 3, 4, {R, G, W}, {0x12, 0x00, 0, 0}), {G, W, R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fixtures::tempPath(c.name);
        fixtures::writeFile(path, c.bytes);
        for (int read = 0; read < 3; ++read) {
            ImageData img;
            std::string error;
            ASSERT_TRUE(readImageFile(path, 0, img, &error)) << error;
            EXPECT_EQ(img.argb, c.pixels);
        }
    }
}

// Sets a little-endian field of a header.
void patch(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(ImageFile, SizesTheFileOrTheDeviceCannotHoldAreRefusedFromTheHeader) {
    const std::vector<std::uint32_t> one = {0xFF336699};
    // Headers only, claiming 16384 x 16384 (a gigabyte decoded).
    auto bigBmp = fixtures::bmp(1, 1, 24, one);
    patch(bigBmp, 18, 16384, 4);
    patch(bigBmp, 22, 16384, 4);
    bigBmp.resize(54);
    auto bigTga = fixtures::tga(1, 1, 32, one, false, false);
    patch(bigTga, 12, 16384, 2);
    patch(bigTga, 14, 16384, 2);
    bigTga.resize(18);
    auto bigRle = fixtures::tga(1, 1, 32, one, true, false);
    patch(bigRle, 12, 4096, 2);
    patch(bigRle, 14, 4096, 2);
    // One pixel wide and 590,017 rows tall in 76 bytes: a row per decoder call past the end.
    auto tall = fixtures::bmp(1, 1, 24, one);
    patch(tall, 22, 590017, 4);
    tall.resize(76, 0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"big.bmp", bigBmp, "the file holds"},
        {"big.tga", bigTga, "the file holds"},
        {"big-rle.tga", bigRle, "the file holds"},
        {"tall.bmp", tall, "the file holds"},
        {"wide.bmp", fixtures::bmp(40, 2, 24, std::vector<std::uint32_t>(80, 0xFF000000)), "largest texture"},
        {"not-an-image.png",
         {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0},
         "not a BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fixtures::tempPath(c.name);
        fixtures::writeFile(path, c.bytes);
        ImageData img;
        std::string error;
        EXPECT_FALSE(readImageFile(path, 0, img, &error, 32));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(img.argb.empty());
    }
    // Exactly the largest side still loads.
    const std::string path = fixtures::tempPath("edge.bmp");
    fixtures::writeFile(path, fixtures::bmp(32, 1, 24, std::vector<std::uint32_t>(32, 0xFF102030)));
    ImageData img;
    std::string error;
    EXPECT_TRUE(readImageFile(path, 0, img, &error, 32)) << error;
    EXPECT_EQ(img.width, 32);
}

}  // namespace
