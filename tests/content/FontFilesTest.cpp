/*
 * Opens each shipped TrueType font through one FreeType library and checks that it reports the
 * family name the game asks for, is scalable, and has a glyph for every character of its sample
 * text. It also checks that a licence file with at least one readable line sits beside each font.
 */
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <fstream>

#include "ContentFiles.h"

using namespace content_test;

TEST(FontFiles, FacesCarryTheFamilyNamesTheGameAsksFor) {
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    const struct {
        const char* file;
        const char* family;
        const char* mustDraw;
        const char* licence;
    } fonts[] = {{"astonish.ttf", "Astonished", "VICTORYDEFAT0123456789", "licences/astonish.OFL.txt"},
                 {"Apple Butter.ttf", "Apple Butter", "AssaultReconSupportArtilleryCredits",
                  "licences/Apple Butter.OFL.txt"}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.file);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(lib, dataPath(f.file).c_str(), 0, &face), 0);
        EXPECT_STREQ(face->family_name, f.family);
        EXPECT_NE(face->face_flags & FT_FACE_FLAG_SCALABLE, 0);
        // A glyph index of zero means the face cannot draw that character, so each letter and
        // digit of the sample must map to a non-zero index.
        for (const char* c = f.mustDraw; *c != 0; ++c) {
            EXPECT_NE(FT_Get_Char_Index(face, FT_ULong(*c)), 0u) << "no glyph for " << *c;
        }
        FT_Done_Face(face);
        std::ifstream licence(dataPath(f.licence));
        std::string first;
        EXPECT_TRUE(std::getline(licence, first)) << "licence shipped beside the font";
    }
    FT_Done_FreeType(lib);
}
