// libFuzzer target: any bytes as a font file, registered and opened as the game does, every
// Windows-1252 character rendered at two sizes and converted to atlas pixels.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../common/Scratch.h"
#include "platform/real/FontLibrary.h"
#include "platform/real/GlyphBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = fuzzing::scratch("font");
    fuzzing::writeScratch(input, data, size);
    platform::FontLibrary library;
    if (!library.ready() || !library.addFile(input))
        return 0;
    FT_Face face = library.openFace({input, 0});
    if (!face)
        return 0;
    std::vector<std::uint32_t> argb;
    for (const int pixels : {11, 32}) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0)
            continue;
        for (unsigned c = 32; c < 256; ++c) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
                continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            // The device converts only what fits its atlas (at most 4096 pixels a side).
            if (bm.width > 4096 || bm.rows > 4096)
                continue;
            if (platform::glyphToArgb(bm, argb) &&
                argb.size() != static_cast<std::size_t>(bm.width) * bm.rows)
                std::abort();
        }
    }
    platform::FontLibrary::closeFace(face);
    return 0;
}
