/*
 * Builds minimal BMP and TGA files byte by byte, so image tests can control every header field and
 * pixel. put16 and put32 append the little-endian fields both builders use. bmp and tga take ARGB
 * pixels row by row, top row first, and return the whole file, which writeFile stores at a path
 * from tempPath.
 */
#pragma once
// Small image files written by the tests themselves.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fixtures {

inline void put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
// Two put16 calls, low half first, give the 32-bit little-endian order both formats use.
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Uncompressed bottom-up BMP. bpp 24 or 32 from `argb` (rows top first); bpp 8 from `indices`
// with `palette` (ARGB, alpha ignored).
inline std::vector<std::uint8_t> bmp(int w, int h, int bpp, const std::vector<std::uint32_t>& argb,
                                     const std::vector<std::uint8_t>& indices = {},
                                     const std::vector<std::uint32_t>& palette = {}) {
    // Each stored row is padded to a multiple of four bytes: 3 pixels at 24 bpp take 9 bytes,
    // rounded up to 12.
    int rowBytes = ((w * bpp / 8) + 3) & ~3;
    std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette.size() * 4);
    // Pixels start after the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry.
    std::uint32_t offset = 14 + 40 + paletteBytes;
    std::vector<std::uint8_t> b{'B', 'M'};
    put32(b, offset + rowBytes * h);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, w);
    // A positive height marks the rows as stored bottom-up, which the row loop below matches.
    put32(b, h);
    put16(b, 1);
    put16(b, bpp);
    put32(b, 0);
    put32(b, rowBytes * h);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, static_cast<std::uint32_t>(palette.size()));
    put32(b, 0);
    for (std::uint32_t c : palette)
        put32(b, c & 0x00FFFFFF);
    for (int y = h - 1; y >= 0; --y) {
        std::size_t start = b.size();
        for (int x = 0; x < w; ++x) {
            if (bpp == 8) {
                b.push_back(indices[y * w + x]);
                continue;
            }
            std::uint32_t c = argb[y * w + x];
            b.push_back(c & 0xFF);
            b.push_back((c >> 8) & 0xFF);
            b.push_back((c >> 16) & 0xFF);
            if (bpp == 32)
                b.push_back(0);  // unused byte, as ordinary 32-bit bitmaps leave it
        }
        while (b.size() - start < static_cast<std::size_t>(rowBytes))
            b.push_back(0);
    }
    return b;
}

// True-colour TGA, rows top first in `argb`. rle: one run packet per row when the row is uniform,
// raw packets otherwise. Stored bottom-up unless topDown.
inline std::vector<std::uint8_t> tga(int w, int h, int bpp, const std::vector<std::uint32_t>& argb, bool rle,
                                     bool topDown) {
    // Image type 10 is run-length true colour and 2 is uncompressed; the ID length, the colour-map
    // type and the five colour-map bytes stay zero.
    std::vector<std::uint8_t> b{0, 0, static_cast<std::uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0};
    put16(b, 0);
    put16(b, 0);
    put16(b, w);
    put16(b, h);
    b.push_back(static_cast<std::uint8_t>(bpp));
    // In the descriptor, 8 alpha bits are declared for 32 bpp, and bit 0x20 puts the origin at the
    // top.
    b.push_back(static_cast<std::uint8_t>((bpp == 32 ? 8 : 0) | (topDown ? 0x20 : 0)));
    auto pixel = [&](std::uint32_t c) {
        b.push_back(c & 0xFF);
        b.push_back((c >> 8) & 0xFF);
        b.push_back((c >> 16) & 0xFF);
        if (bpp == 32)
            b.push_back(c >> 24);
    };
    for (int i = 0; i < h; ++i) {
        int y = topDown ? i : h - 1 - i;
        const std::uint32_t* row = &argb[y * w];
        bool uniform = true;
        for (int x = 1; x < w; ++x)
            uniform = uniform && row[x] == row[0];
        if (!rle) {
            for (int x = 0; x < w; ++x)
                pixel(row[x]);
        } else if (uniform) {
            // A run packet holds w-1 in its low seven bits with the top bit set, so one packet
            // covers a row of at most 128 pixels.
            b.push_back(static_cast<std::uint8_t>(0x80 | (w - 1)));
            pixel(row[0]);
        } else {
            b.push_back(static_cast<std::uint8_t>(w - 1));
            for (int x = 0; x < w; ++x)
                pixel(row[x]);
        }
    }
    return b;
}

// Every call creates the shared directory if needed; the same name always maps to the same file,
// which the next write replaces.
inline std::string tempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / "velmora_platform_real";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace fixtures
