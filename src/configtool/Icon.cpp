#include "configtool/Icon.h"

#include <cmath>

namespace configtool {

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kOlive = 0x808000;
constexpr std::uint32_t kGray = 0x808080;
constexpr std::uint32_t kYellow = 0xFFFF00;

enum Shape : std::uint8_t { kNone, kCog, kHelmet };

// Which shape covers the point (u, v) of the 32 × 32 design; the helmet lies in front.
Shape shapeAt(double u, double v) {
    // Helmet: a dome (upper half ellipse) over a brim bar.
    const double du = (u - 16.0) / 10.5;
    const double dv = (v - 25.0) / 10.0;
    if (v <= 25.0 && du * du + dv * dv <= 1.0) {
        return kHelmet;
    }
    if (v > 25.0 && v <= 29.5 && u >= 2.0 && u <= 30.0) {
        return kHelmet;
    }
    // Cog: eight teeth around a ring with a hole.
    const double cu = u - 16.0;
    const double cv = v - 12.0;
    const double r = std::sqrt(cu * cu + cv * cv);
    const double angle = std::atan2(cv, cu);
    const double outer = std::cos(8.0 * angle) > 0.0 ? 12.0 : 9.5;
    if (r <= outer && r >= 3.5) {
        return kCog;
    }
    return kNone;
}

}  // namespace

std::vector<std::uint8_t> drawIcon(int size) {
    if (size <= 0) {
        return {};
    }
    const double scale = 32.0 / size;
    std::vector<Shape> shapes(static_cast<std::size_t>(size * size));
    auto at = [&](int x, int y) -> Shape {
        if (x < 0 || y < 0 || x >= size || y >= size) {
            return kNone;
        }
        return shapes[static_cast<std::size_t>(y * size + x)];
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            shapes[static_cast<std::size_t>(y * size + x)] = shapeAt((x + 0.5) * scale, (y + 0.5) * scale);
        }
    }

    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4), 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Shape s = at(x, y);
            if (s == kNone) {
                continue;
            }
            // A pixel whose neighbour shows something else is part of the outline.
            const bool edge =
                at(x - 1, y) != s || at(x + 1, y) != s || at(x, y - 1) != s || at(x, y + 1) != s;
            const double u = (x + 0.5) * scale;
            const double v = (y + 0.5) * scale;
            std::uint32_t colour;
            if (s == kCog) {
                colour = edge ? kBlack : kGray;
            } else if (edge) {
                colour = kBlack;
            } else if (v > 25.0) {
                colour = kGreen;  // the brim in shadow
            } else if ((u - 11.0) * (u - 11.0) + (v - 19.0) * (v - 19.0) < 6.0) {
                colour = kYellow;  // glint on the dome
            } else {
                colour = kOlive;
            }
            std::uint8_t* p = &rgba[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = static_cast<std::uint8_t>(colour >> 16);
            p[1] = static_cast<std::uint8_t>(colour >> 8);
            p[2] = static_cast<std::uint8_t>(colour);
            p[3] = 255;
        }
    }
    return rgba;
}

}  // namespace configtool
