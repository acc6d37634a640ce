/*
 * Runs FontLibrary against the fonts installed on the machine. A copy of DejaVu Sans added with
 * addFile takes over lookups of its family, and each addFile needs its own removeFile before the
 * installed file answers again. Names never added resolve to installed fonts, and files that are
 * not fonts are refused.
 */
#include "platform/real/FontLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Fixtures.h"

namespace fs = std::filesystem;
using platform::FontFileRef;
using platform::FontLibrary;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontLibrary, RegisteredFileWinsOverTheSystemUntilRemoved) {
    ASSERT_TRUE(fs::exists(kDejaVu));
    // A copy under another name, so the registered file is told apart from the installed one.
    std::string copy = fixtures::tempPath("Registered Face.ttf");
    fs::copy_file(kDejaVu, copy, fs::copy_options::overwrite_existing);

    FontLibrary fonts;
    ASSERT_TRUE(fonts.ready());
    // The copy's file name says nothing of DejaVu, so the family must be read from inside the
    // file.
    EXPECT_EQ(fonts.familyOf(copy), "DejaVu Sans");
    ASSERT_TRUE(fonts.addFile(copy));
    ASSERT_TRUE(fonts.addFile(copy));

    FontFileRef ref;
    // Family lookup ignores case.
    ASSERT_TRUE(fonts.find("dejavu SANS", ref));
    EXPECT_EQ(ref.path, copy);

    // Registered twice, so one removal keeps it.
    EXPECT_TRUE(fonts.removeFile(copy));
    ASSERT_TRUE(fonts.find("DejaVu Sans", ref));
    EXPECT_EQ(ref.path, copy);
    EXPECT_TRUE(fonts.removeFile(copy));
    EXPECT_FALSE(fonts.removeFile(copy));
    ASSERT_TRUE(fonts.find("DejaVu Sans", ref));
    // With the last registration gone, the installed file answers again.
    EXPECT_NE(ref.path, copy);
    EXPECT_EQ(fs::path(ref.path).filename(), "DejaVuSans.ttf");
}

TEST(FontLibrary, UnregisteredFacesComeFromFontconfig) {
    FontLibrary fonts;
    FontFileRef ref;
    ASSERT_TRUE(fonts.find("Arial", ref));
    // Depends on the machine mapping Arial to Liberation Sans.
    EXPECT_EQ(fs::path(ref.path).filename(), "LiberationSans-Regular.ttf");
    FT_FaceRec_* face = fonts.openFace(ref);
    EXPECT_NE(face, nullptr);
    FontLibrary::closeFace(face);
}

TEST(FontLibrary, FilesThatAreNoFontsAreRefused) {
    std::string notFont = fixtures::tempPath("not-a-font.ttf");
    fixtures::writeFile(notFont, {1, 2, 3, 4, 5, 6, 7, 8});
    FontLibrary fonts;
    EXPECT_FALSE(fonts.addFile(notFont));
    EXPECT_FALSE(fonts.addFile(fixtures::tempPath("missing.ttf")));
    EXPECT_FALSE(fonts.removeFile(notFont));
    // Opening a face from bytes that are no font yields null.
    EXPECT_EQ(fonts.openFace(FontFileRef{notFont, 0}), nullptr);
}

}  // namespace
