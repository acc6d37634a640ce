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

// Writes `fill` over a large stretch of the stack below the caller, where the decoder's frames
// will lie next, so a colour read from memory the file never set differs from read to read.
[[gnu::noinline]] void fillStack(std::uint8_t fill) {
    volatile std::uint8_t junk[64 * 1024];
    for (auto& b : junk)
        b = fill;
}

// A bottom-up BMP with a 40-byte header whose palette area is `paletteBytes` long (cut
// anywhere, even inside an entry), every row holding the indexes `row`.
std::vector<std::uint8_t> palettedArea(int bpp, int height, std::uint32_t paletteBytes,
                                       std::uint32_t compression, std::uint32_t imageSize,
                                       const std::vector<unsigned>& row) {
    const auto width = static_cast<std::uint32_t>(row.size());
    const std::uint32_t rowBytes = (width * static_cast<std::uint32_t>(bpp) + 31) / 32 * 4;
    const std::uint32_t offset = 54 + paletteBytes;
    std::vector<std::uint8_t> b{'B', 'M'};
    fixtures::put32(b, offset + rowBytes * static_cast<std::uint32_t>(height));
    fixtures::put32(b, 0);
    fixtures::put32(b, offset);
    fixtures::put32(b, 40);
    fixtures::put32(b, width);
    fixtures::put32(b, static_cast<std::uint32_t>(height));
    fixtures::put16(b, 1);
    fixtures::put16(b, static_cast<unsigned>(bpp));
    for (std::uint32_t field : {compression, imageSize, 0u, 0u, 0u, 0u})
        fixtures::put32(b, field);
    // Entry 0 is blue 0x11, green 0x22, red 0x33; what follows it is never a whole entry.
    for (std::uint32_t i = 0; i < paletteBytes; ++i)
        b.push_back(static_cast<std::uint8_t>(i % 4 == 3 ? 0 : 0x11 * (i + 1)));
    std::vector<std::uint8_t> packed(rowBytes, 0);
    for (std::size_t x = 0; x < row.size(); ++x) {
        const std::size_t bit = x * static_cast<std::size_t>(bpp);
        packed[bit / 8] |= static_cast<std::uint8_t>(row[x] << (8 - bpp - bit % 8));
    }
    for (int y = 0; y < height; ++y)
        b.insert(b.end(), packed.begin(), packed.end());
    return b;
}

TEST(ImageFile, PartialPaletteEntriesReadAsBlackWhateverTheStackHeld) {
    constexpr std::uint32_t kEntry0 = 0xFF332211, kBlack = 0xFF000000;
    struct Case {
        int bpp;
        std::size_t width;
        int height;
        std::uint32_t paletteBytes;
        std::uint32_t compression;  // the decoder takes a negative one for uncompressed
        std::uint32_t imageSize;
    };
    std::vector<Case> cases = {{1, 3, 10, 6, 0x80000000, 0xFFFFFFFE}};  // the shape found in the wild
    for (int bpp : {1, 4, 8}) {
        for (std::uint32_t paletteBytes : {1u, 2u, 3u, 5u, 6u, 7u}) {
            for (std::uint32_t compression : {0u, 0xFFFFFFFFu})
                cases.push_back({bpp, 5, 2, paletteBytes, compression, 0});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bit, " << c.paletteBytes
                                        << " palette bytes, compression " << c.compression);
        const unsigned top = (1u << c.bpp) - 1;
        std::vector<unsigned> row = {0, 1, top, 2 & top, 0};
        row.resize(c.width);
        const std::string path = fixtures::tempPath("partial-palette.bmp");
        fixtures::writeFile(path,
                            palettedArea(c.bpp, c.height, c.paletteBytes, c.compression, c.imageSize, row));
        // Only a whole four-byte entry is a colour; every other index is black.
        std::vector<std::uint32_t> expected;
        for (int y = 0; y < c.height; ++y) {
            for (unsigned index : row)
                expected.push_back(index == 0 && c.paletteBytes >= 4 ? kEntry0 : kBlack);
        }
        std::vector<std::uint32_t> first;
        for (int fill : {0x00, 0x5A, 0xFF}) {
            fillStack(static_cast<std::uint8_t>(fill));
            ImageData img;
            std::string error;
            ASSERT_TRUE(readImageFile(path, 0, img, &error)) << error;
            if (first.empty())
                first = img.argb;
            EXPECT_EQ(img.argb, first) << "stack filled with " << fill;
            EXPECT_EQ(img.argb, expected) << "stack filled with " << fill;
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
