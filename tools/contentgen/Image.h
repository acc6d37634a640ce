// Small raster canvas for drawing the game's pixel art by code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

// ARGB colour; alpha 0 marks "nothing drawn here" until the file is written.
using Colour = std::uint32_t;

constexpr Colour rgb(int r, int g, int b) {
    return 0xFF000000u | (std::uint32_t(r & 255) << 16) | (std::uint32_t(g & 255) << 8) |
           std::uint32_t(b & 255);
}
constexpr int red(Colour c) {
    return int((c >> 16) & 255);
}
constexpr int green(Colour c) {
    return int((c >> 8) & 255);
}
constexpr int blue(Colour c) {
    return int(c & 255);
}
constexpr int alpha(Colour c) {
    return int((c >> 24) & 255);
}
constexpr Colour argb(int a, int r, int g, int b) {
    return (std::uint32_t(a & 255) << 24) | (rgb(r, g, b) & 0xFFFFFFu);
}
// Scales the colour channels by f (0..2), clamped.
Colour shade(Colour c, float f);
// Linear mix: t = 0 gives a, t = 1 gives b.
Colour mix(Colour a, Colour b, float t);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Image() = default;
    Image(int w, int h, Colour fill = 0);

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Colour at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    Colour& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    void set(int x, int y, Colour c) {
        if (inside(x, y)) {
            at(x, y) = c;
        }
    }
    // Alpha-blends c over the pixel (used for soft effects).
    void blend(int x, int y, Colour c);

    void fillRect(int x, int y, int w, int h, Colour c);
    // Shapes are sampled at pixel centres in continuous coordinates.
    void disc(float cx, float cy, float r, Colour c);
    void ellipse(float cx, float cy, float rx, float ry, Colour c);
    // A line with round ends: every pixel whose centre lies within r of the segment.
    void capsule(float x0, float y0, float x1, float y1, float r, Colour c);
    void polygon(const std::vector<float>& xy, Colour c);
    void line(int x0, int y0, int x1, int y1, Colour c);
    // Draws a one-pixel ring in `c` around every drawn pixel (4-neighbourhood), so small
    // figures read against any ground.
    void outline(Colour c);
    // Copies the drawn pixels of `src` with its top-left at (x, y).
    void paste(const Image& src, int x, int y);
    Image mirrored() const;
};

// File writers. Undrawn pixels (alpha 0) become `background`.
bool writeBmp24(const std::string& path, const Image& img, Colour background);
// 32-bit TGA keeps the alpha channel, bottom-up, uncompressed.
bool writeTga32(const std::string& path, const Image& img);

}  // namespace contentgen
