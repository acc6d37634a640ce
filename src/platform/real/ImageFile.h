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

// An image file larger than this is refused unread.
constexpr std::uint64_t kMaxImageFileBytes = 64u << 20;

// BMP (1 to 32 bit, uncompressed) and TGA (raw or RLE), decoded by stb_image; no other format.
// Pixels whose ARGB equals `colourKey` become 0x00000000; a key of 0 keys nothing.
// The header is checked before a pixel is decoded: an image wider or taller than `maxSide` (the
// device's largest texture), or whose pixels the file cannot hold (uncompressed rows, or the
// least a run-length file needs), is refused.
// False, with `out` untouched and `error` (when given) naming the file and the cause, when the
// file cannot be read or decoded.
bool readImageFile(const std::string& path, std::uint32_t colourKey, ImageData& out,
                   std::string* error = nullptr, int maxSide = 16384);

}  // namespace platform
