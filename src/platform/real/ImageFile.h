#pragma once
// Image files decoded to 32-bit ARGB with an exact-match colour key.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // rows top to bottom; opaque formats carry alpha 0xFF
};

// BMP (8, 24, 32 bit) and TGA (24, 32 bit, raw or RLE), among the formats stb_image reads.
// Pixels whose ARGB equals `colourKey` become 0x00000000; a key of 0 keys nothing.
// False, with `out` untouched, when the file cannot be read or decoded.
bool readImageFile(const std::string& path, std::uint32_t colourKey, ImageData& out);

}  // namespace platform
