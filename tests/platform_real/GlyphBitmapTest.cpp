/*
 * Tests glyphToArgb, which turns a FreeType glyph bitmap into an ARGB vector, top row first.
 * Coverage modes give white pixels whose alpha is the coverage, and colour glyphs give straight
 * colour. Hand-built Bitmap cases cover each mode with either pitch sign, as well as refused modes
 * and short rows. An in-memory BDF font checks the grey-2 and grey-4 bitmaps that FreeType
 * produces itself.
 */
#include "platform/real/GlyphBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::glyphToArgb;

// Only alpha varies, so the expected values read as coverage levels.
constexpr std::uint32_t white(std::uint32_t alpha) {
    return (alpha << 24) | 0x00FFFFFFu;
}

// A bitmap over exactly rows × |pitch| bytes, so that any read outside it is an overflow.
struct Bitmap {
    std::vector<unsigned char> bytes;
    FT_Bitmap bm{};
    Bitmap(unsigned char mode, int width, int rows, int pitch, std::vector<unsigned char> data,
           int grays = 256)
        : bytes(std::move(data)) {
        bm.pixel_mode = mode;
        bm.width = static_cast<unsigned>(width);
        bm.rows = static_cast<unsigned>(rows);
        bm.pitch = pitch;
        bm.num_grays = static_cast<unsigned short>(grays);
        // FreeType's buffer is the first byte of the memory whatever the sign of the pitch.
        bm.buffer = bytes.data();
    }
};

TEST(GlyphBitmap, EveryCoverageModeConvertsWithEitherPitchSign) {
    struct Case {
        const char* what;
        Bitmap bitmap;
        std::vector<std::uint32_t> want;
    };
    // Mono takes the high bit first: 0b10000001 sets pixels 0 and 7, and the ninth pixel is the
    // top bit of the next byte. Levels scale to 255: 5 of 15 gives 85, grey-2 steps by 85, and
    // grey-4 steps by 17, so 8 gives 136. With a negative pitch, the first byte in memory is the
    // bottom row. Premultiplied colour is divided back by alpha: blue 0x40 at alpha 0x80 gives
    // 127.5, which is expected as 0x80.
    const Case cases[] = {
        {"mono, 9 wide",
         Bitmap(FT_PIXEL_MODE_MONO, 9, 1, 2, {0b10000001, 0b10000000}),
         {white(255), white(0), white(0), white(0), white(0), white(0), white(0), white(255), white(255)}},
        {"grey",
         Bitmap(FT_PIXEL_MODE_GRAY, 2, 2, 2, {0, 255, 128, 7}),
         {white(0), white(255), white(128), white(7)}},
        {"grey, rows bottom first",
         Bitmap(FT_PIXEL_MODE_GRAY, 2, 2, -2, {0, 255, 128, 7}),
         {white(128), white(7), white(0), white(255)}},
        {"grey with 16 levels", Bitmap(FT_PIXEL_MODE_GRAY, 2, 1, 2, {15, 5}, 16), {white(255), white(85)}},
        {"grey-2, 4 pixels a byte",
         Bitmap(FT_PIXEL_MODE_GRAY2, 5, 2, 2, {0b00011011, 0b11000000, 0b11100100, 0}),
         {white(0), white(85), white(170), white(255), white(255), white(255), white(170), white(85),
          white(0), white(0)}},
        {"grey-2, rows bottom first",
         Bitmap(FT_PIXEL_MODE_GRAY2, 3, 2, -1, {0b00011000, 0b11100100}),
         {white(255), white(170), white(85), white(0), white(85), white(170)}},
        {"grey-4, 2 pixels a byte",
         Bitmap(FT_PIXEL_MODE_GRAY4, 3, 1, 2, {0x0F, 0x80}),
         {white(0), white(255), white(136)}},
        {"colour, premultiplied",
         Bitmap(FT_PIXEL_MODE_BGRA, 2, 1, 8, {0x40, 0x20, 0x10, 0x80, 0, 0, 0, 0}),
         {0x80204080u, 0u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> argb;
        ASSERT_TRUE(glyphToArgb(c.bitmap.bm, argb));
        EXPECT_EQ(argb, c.want);
    }
}

TEST(GlyphBitmap, ModesItCannotConvertAndShortPitchesAreSkipped) {
    const Bitmap cases[] = {
        Bitmap(FT_PIXEL_MODE_LCD, 3, 1, 3, {1, 2, 3}),
        Bitmap(FT_PIXEL_MODE_NONE, 1, 1, 1, {1}),
        Bitmap(FT_PIXEL_MODE_GRAY, 4, 2, 2, {1, 2, 3, 4}),  // rows of 4 bytes needed
        Bitmap(FT_PIXEL_MODE_GRAY2, 9, 1, 2, {1, 2}),       // 9 two-bit pixels need 3 bytes
        Bitmap(FT_PIXEL_MODE_BGRA, 1, 2, -3, {1, 2, 3, 4, 5, 6}),
        Bitmap(FT_PIXEL_MODE_GRAY, 2, 1, 2, {}),  // no buffer at all
    };
    for (const Bitmap& b : cases) {
        SCOPED_TRACE(static_cast<int>(b.bm.pixel_mode));
        // Prefilled, so each case shows that a refusal also empties the output.
        std::vector<std::uint32_t> argb = {1, 2, 3};
        EXPECT_FALSE(glyphToArgb(b.bm, argb));
        EXPECT_TRUE(argb.empty());
    }
}

// A BDF font whose one glyph has 2 or 4 bits per pixel, as FreeType hands it over: grey-2 and
// grey-4 bitmaps with FreeType's own pitch.
TEST(GlyphBitmap, BitmapFontsOfTwoAndFourBitsPerPixelThroughFreeType) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    struct Case {
        int bpp;
        unsigned char mode;
        const char* rows;  // two rows of 3 pixels: none, some, full; full, none, none
        std::vector<std::uint32_t> want;
    };
    const Case cases[] = {
        {2,
         FT_PIXEL_MODE_GRAY2,
         "1C\nC0\n",
         {white(0), white(85), white(255), white(255), white(0), white(0)}},
        {4,
         FT_PIXEL_MODE_GRAY4,
         "08F0\nF00F\n",
         {white(0), white(136), white(255), white(255), white(0), white(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        // The number after SIZE 2 75 75 is the case's bit depth. Each BITMAP row is hex padded to
        // whole bytes, so 1C is 00 01 11 00, and 08F0 is 0, 8, F and a padding nibble.
        const std::string font =
            "STARTFONT 2.1\nFONT -velmora-test-medium-r-normal--2-20-75-75-c-40-iso8859-1\nSIZE 2 75 75 " +
            std::to_string(c.bpp) +
            "\nFONTBOUNDINGBOX 3 2 0 0\nSTARTPROPERTIES 3\nFAMILY_NAME \"Velmora Test\"\nFONT_ASCENT 2\n"
            "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 4 0\n"
            "BBX 3 2 0 0\nBITMAP\n" +
            c.rows + "ENDCHAR\nENDFONT\n";
        FT_Face face = nullptr;
        // FreeType reads the font from this string, so the string must live until FT_Done_Face.
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()),
                                     static_cast<FT_Long>(font.size()), 0, &face),
                  0);
        // A bitmap-only face has fixed strikes, and strike 0 must be selected before a glyph
        // loads.
        ASSERT_EQ(FT_Select_Size(face, 0), 0);
        ASSERT_EQ(FT_Load_Char(face, 'A', FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL), 0);
        // Confirms that FreeType hands over the font's own depth rather than 8-bit grey.
        EXPECT_EQ(face->glyph->bitmap.pixel_mode, c.mode);
        std::vector<std::uint32_t> argb;
        EXPECT_TRUE(glyphToArgb(face->glyph->bitmap, argb));
        EXPECT_EQ(argb, c.want);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

}  // namespace
