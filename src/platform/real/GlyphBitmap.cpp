#include "platform/real/GlyphBitmap.h"

#include <cstdlib>

namespace platform {

namespace {

// Bytes one row of `width` pixels takes in a mode, 0 for a mode that is not converted.
std::size_t rowBytes(unsigned char mode, std::size_t width) {
    switch (mode) {
        case FT_PIXEL_MODE_MONO:
            return (width + 7) / 8;
        case FT_PIXEL_MODE_GRAY2:
            return (width + 3) / 4;
        case FT_PIXEL_MODE_GRAY4:
            return (width + 1) / 2;
        case FT_PIXEL_MODE_GRAY:
            return width;
        case FT_PIXEL_MODE_BGRA:
            return width * 4;
        default:
            return 0;
    }
}

// Undoes the premultiplied alpha of a colour bitmap, rounded.
std::uint32_t unpremultiply(std::uint32_t c, std::uint32_t a) {
    const std::uint32_t v = a == 0 ? 0 : (c * 255 + a / 2) / a;
    return v > 255 ? 255 : v;
}

}  // namespace

bool glyphToArgb(const FT_Bitmap& bm, std::vector<std::uint32_t>& argb) {
    argb.clear();
    const std::size_t w = bm.width;
    const std::size_t h = bm.rows;
    const std::size_t needed = rowBytes(bm.pixel_mode, w);
    const std::size_t pitch = static_cast<std::size_t>(std::abs(bm.pitch));
    if (w == 0 || h == 0)
        return true;
    if (needed == 0 || pitch < needed || !bm.buffer)
        return false;
    // Grey levels are 0 .. num_grays - 1; FreeType's own renderer uses 256.
    const std::uint32_t top = bm.num_grays > 1 ? bm.num_grays - 1u : 255u;
    argb.resize(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        // With a negative pitch the rows are stored bottom first from the start of the buffer.
        const unsigned char* row = bm.buffer + (bm.pitch < 0 ? (h - 1 - y) : y) * pitch;
        std::uint32_t* out = argb.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            std::uint32_t coverage = 0;
            switch (bm.pixel_mode) {
                case FT_PIXEL_MODE_MONO:
                    coverage = ((row[x / 8] >> (7 - x % 8)) & 1u) * 255u;
                    break;
                case FT_PIXEL_MODE_GRAY2:
                    coverage = ((row[x / 4] >> (6 - 2 * (x % 4))) & 3u) * 85u;
                    break;
                case FT_PIXEL_MODE_GRAY4:
                    coverage = ((row[x / 2] >> (4 - 4 * (x % 2))) & 15u) * 17u;
                    break;
                case FT_PIXEL_MODE_GRAY:
                    coverage = top == 255 ? row[x] : (row[x] >= top ? 255u : row[x] * 255u / top);
                    break;
                case FT_PIXEL_MODE_BGRA: {
                    const unsigned char* p = row + 4 * x;
                    const std::uint32_t a = p[3];
                    out[x] = (a << 24) | (unpremultiply(p[2], a) << 16) | (unpremultiply(p[1], a) << 8) |
                             unpremultiply(p[0], a);
                    continue;
                }
            }
            out[x] = (coverage << 24) | 0x00FFFFFFu;
        }
    }
    return true;
}

}  // namespace platform
