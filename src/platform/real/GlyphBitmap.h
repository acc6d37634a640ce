#pragma once
// Turns a glyph bitmap rendered by FreeType into the 32-bit pixels of the font atlas.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace platform {

// Fills `argb` with bitmap.width × bitmap.rows pixels, rows top first: white with the glyph's
// coverage as alpha, or the glyph's own colours for a colour (BGRA) bitmap. Mono, grey (any
// number of levels), grey-2, grey-4 and BGRA are converted, with rows stored either way
// (the sign of the pitch). False for any other mode or a pitch too short for its rows;
// `argb` is then left empty. Never reads outside rows × |pitch| bytes of the buffer.
bool glyphToArgb(const FT_Bitmap& bitmap, std::vector<std::uint32_t>& argb);

}  // namespace platform
