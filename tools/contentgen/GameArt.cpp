// Interface images, projectiles, effects, explosions, the sky and the editor's markers.
#include <algorithm>
#include <cmath>
#include <string>

#include "Art.h"
#include "Rng.h"

namespace contentgen {
namespace {

constexpr Colour kInk = rgb(30, 28, 26);

Image arrowCursor() {
    Image img(16, 16);
    img.polygon({0.5f, 0.5f, 0.5f, 13.5f, 4.0f, 10.5f, 6.6f, 15.5f, 8.8f, 14.4f, 6.4f, 9.6f, 10.8f, 9.6f},
                rgb(246, 240, 214));
    img.outline(kInk);
    return img;
}

Image grabCursor() {
    // An open hand: palm and four fingers, thumb to the side.
    Image img(16, 16);
    const Colour skin = rgb(244, 226, 196);
    img.ellipse(8.0f, 10.5f, 4.4f, 3.8f, skin);
    for (int k = 0; k < 4; ++k) {
        const float fx = 4.6f + float(k) * 2.3f;
        img.capsule(fx, 3.0f + (k == 0 || k == 3 ? 1.2f : 0.0f), fx, 9.0f, 0.95f, skin);
    }
    img.capsule(3.0f, 9.0f, 1.8f, 6.5f, 0.95f, skin);
    img.outline(kInk);
    return img;
}

Image crosshair() {
    // The game draws it 8 px left and 9 px up of the pointer.
    Image img(17, 19);
    const Colour dark = rgb(36, 34, 30), light = rgb(236, 232, 220);
    for (int a = 0; a < 360; a += 3) {
        const float r = float(a) * 3.1415927f / 180.0f;
        img.set(int(std::floor(8.5f + 6.0f * std::cos(r))), int(std::floor(9.5f + 6.0f * std::sin(r))), dark);
    }
    for (int k = 0; k < 5; ++k) {
        img.set(8, k, dark);
        img.set(8, 18 - k, dark);
        img.set(k, 9, dark);
        img.set(16 - k, 9, dark);
        img.set(9, k, light);
        img.set(9, 18 - k, light);
        img.set(k, 10, light);
        img.set(16 - k, 10, light);
    }
    img.set(8, 9, rgb(200, 40, 30));
    return img;
}

// Dressed stone blocks; the menu repeats it mirrored, so it needs no seamless edge.
Image stoneImage(int w, int h, int rowH, Colour base, std::uint64_t seed) {
    Image img(w, h);
    TileNoise n(seed);
    Rng rng(seed);
    int y = 0, row = 0;
    while (y < h) {
        const int rh = std::min(rowH, h - y);
        int x = (row % 2) * (rowH + 3) - (rowH + 3);
        while (x < w) {
            const int bw = rowH * 2 + rng.below(rowH);
            const float tone = rng.range(0.88f, 1.1f);
            for (int j = y; j < y + rh; ++j) {
                for (int i = std::max(x, 0); i < std::min(x + bw, w); ++i) {
                    const float grain = n.fractal(float(i) / float(w), float(j) / float(h), 8, 4);
                    Colour c = shade(base, tone * (0.8f + 0.4f * grain));
                    if (j == y || i == x) {
                        c = shade(c, 1.18f);
                    }
                    if (j == y + rh - 1 || i == x + bw - 1) {
                        c = shade(c, 0.62f);
                    }
                    img.set(i, j, c);
                }
            }
            x += bw;
        }
        y += rh;
        ++row;
    }
    return img;
}

Image flagImage() {
    // 33 x 64 with the pole in the middle column, standing on the bottom edge; light cloth so
    // the owner's colour tints it clearly.
    Image img(33, 64);
    img.fillRect(16, 3, 1, 61, rgb(150, 140, 128));
    img.fillRect(15, 60, 3, 4, rgb(130, 120, 108));
    img.disc(16.5f, 2.5f, 1.8f, rgb(230, 214, 140));
    for (int i = 17; i < 32; ++i) {
        const float t = float(i - 17) / 15.0f;
        const float wave = 1.6f * std::sin(t * 5.2f);
        const int top = int(std::lround(4.0f + wave));
        const int bottom = int(std::lround(20.0f + wave - t * 1.5f));
        for (int j = top; j <= bottom; ++j) {
            const float light = 0.88f + 0.12f * std::cos(t * 5.2f);
            Colour c = shade(rgb(246, 244, 238), light);
            if (j == top || j == bottom || i == 31) {
                c = rgb(190, 186, 178);
            }
            img.set(i, j, c);
        }
    }
    return img;
}

Image bulletImage() {
    // Additive tracer, pointing right (the game rotates it to the heading).
    Image img(12, 3);
    for (int i = 0; i < 12; ++i) {
        const float t = float(i) / 11.0f;
        img.set(i, 1, mix(rgb(60, 30, 10), rgb(255, 250, 230), t * t));
        if (i > 6) {
            img.set(i, 0, mix(rgb(30, 15, 5), rgb(180, 150, 90), t));
            img.set(i, 2, mix(rgb(30, 15, 5), rgb(180, 150, 90), t));
        }
    }
    return img;
}

Image bombImage() {
    Image img(7, 7);
    img.disc(3.5f, 4.0f, 2.6f, rgb(70, 84, 52));
    img.fillRect(3, 0, 2, 2, rgb(150, 150, 140));
    img.set(2, 3, rgb(110, 128, 84));
    img.outline(rgb(22, 24, 18));
    return img;
}

Image shrapnelImage() {
    Image img(4, 4);
    img.polygon({0.2f, 1.0f, 3.6f, 0.3f, 2.8f, 3.6f}, rgb(190, 120, 60));
    img.set(2, 1, rgb(255, 200, 120));
    return img;
}

Image dotImage(int size, Colour c, Colour rim) {
    Image img(size, size);
    const float r = float(size) / 2.0f;
    img.disc(r, r, r, rim);
    img.disc(r - 0.3f, r - 0.3f, r - 0.9f, c);
    return img;
}

// A light sky with soft clouds, tiling both ways; the battlefield's colour tints it.
Image skyImage() {
    constexpr int kSize = 256;
    Image img(kSize, kSize);
    TileNoise n(0x5C1E5);
    for (int j = 0; j < kSize; ++j) {
        for (int i = 0; i < kSize; ++i) {
            const float u = float(i) / kSize, v = float(j) / kSize;
            const float cloud = n.fractal(u, v, 4, 5);
            const float c = std::clamp((cloud - 0.45f) * 3.0f, 0.0f, 1.0f);
            const float soft = n.fractal(u + 0.31f, v + 0.17f, 8, 3);
            Colour sky = mix(rgb(196, 214, 236), rgb(214, 226, 242), soft);
            img.set(i, j, mix(sky, rgb(250, 250, 252), c * c * (3 - 2 * c)));
        }
    }
    return img;
}

Image smokeImage() {
    constexpr int kSize = 64;
    Image img(kSize, kSize);
    TileNoise n(0x53);
    for (int j = 0; j < kSize; ++j) {
        for (int i = 0; i < kSize; ++i) {
            const float dx = (float(i) + 0.5f) / kSize * 2 - 1, dy = (float(j) + 0.5f) / kSize * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float billow = n.fractal(float(i) / kSize, float(j) / kSize, 4, 4);
            const float edge = std::clamp(1.0f - r * (0.85f + 0.5f * billow), 0.0f, 1.0f);
            const float a = edge * edge * (3 - 2 * edge);
            if (a <= 0.0f) {
                img.set(i, j, 0);  // black with no alpha; also the colour key
                continue;
            }
            const int grey = int(190 + 50 * billow - 30 * dy);
            img.set(i, j, argb(int(a * 235.0f), grey, grey, std::min(255, grey + 4)));
        }
    }
    return img;
}

// Fireball frame k (1..12) on black for additive drawing: grows, cools and thins out.
Image explosionFrame(int k) {
    constexpr int kSize = 96;
    Image img(kSize, kSize, 0xFF000000u);
    TileNoise n(0xE4 + std::uint64_t(k));
    const float t = float(k - 1) / 11.0f;
    const float radius = 12.0f + 34.0f * (1.0f - std::exp(-float(k) / 2.6f));
    const float heat = std::pow(1.0f - t, 1.4f);
    const float rise = 6.0f * t;
    for (int j = 0; j < kSize; ++j) {
        for (int i = 0; i < kSize; ++i) {
            const float dx = float(i) + 0.5f - kSize / 2.0f, dy = float(j) + 0.5f - kSize / 2.0f + rise;
            const float turb = n.fractal(float(i) / kSize, float(j) / kSize, 6, 4);
            const float r = std::sqrt(dx * dx + dy * dy) / (radius * (0.75f + 0.5f * turb));
            if (r >= 1.0f) {
                continue;
            }
            // Hollows open up in the ball as it burns out.
            const float body = (1.0f - r) * (1.0f - t * 0.8f * (1.0f - turb));
            float e = std::clamp(body * (0.6f + 1.2f * heat), 0.0f, 1.0f);
            Colour c;
            if (e > 0.66f) {
                c = mix(rgb(255, 190, 70), rgb(255, 250, 215), (e - 0.66f) / 0.34f);
            } else if (e > 0.33f) {
                c = mix(rgb(210, 70, 12), rgb(255, 190, 70), (e - 0.33f) / 0.33f);
            } else {
                c = mix(rgb(8, 2, 1), rgb(210, 70, 12), e / 0.33f);
            }
            c = shade(c, 0.35f + 0.65f * heat + 0.2f * (1.0f - t));
            // Never pure black inside the ball, or the key would punch holes in it.
            if ((c & 0xFFFFFF) == 0) {
                c = rgb(1, 0, 0);
            }
            img.set(i, j, c);
        }
    }
    // Sparks flung outward in the first frames.
    Rng rng(0xB00 + std::uint64_t(k));
    if (k <= 6) {
        for (int s = 0; s < 18; ++s) {
            const float a = rng.range(0.0f, 6.2831853f);
            const float d = radius * rng.range(0.9f, 1.35f);
            const int x = int(kSize / 2.0f + std::cos(a) * d), y = int(kSize / 2.0f + std::sin(a) * d - rise);
            img.set(x, y, shade(rgb(255, 220, 140), heat + 0.2f));
        }
    }
    return img;
}

// Vertex markers are tinted with the vertex's colour: light inside so the tint shows, with a
// grey rim so a white vertex still stands out on the white map view and on light terrain.
Image vertexImage(int size, bool ring, bool dot) {
    Image img(size, size);
    const float c = float(size) / 2.0f;
    const Colour rim = rgb(90, 90, 90);
    const Colour light = rgb(240, 240, 240);
    img.disc(c, c, c, rim);
    img.disc(c, c, c - 1.0f, light);
    if (ring) {
        img.disc(c, c, c - 2.5f, rim);
        img.disc(c, c, c - 3.5f, dot ? light : 0);  // 0 clears back to undrawn
    }
    return img;
}

Image zoneImage() {
    // A warning sign on a post: the artillery zone stands on its point like a flag.
    Image img(32, 40);
    img.fillRect(15, 18, 2, 22, rgb(120, 96, 66));
    img.polygon({16.0f, 1.0f, 31.0f, 20.0f, 1.0f, 20.0f}, rgb(220, 170, 40));
    img.polygon({16.0f, 5.0f, 27.0f, 18.5f, 5.0f, 18.5f}, rgb(250, 214, 80));
    // A shell falling onto the sign's centre.
    img.capsule(16.0f, 8.0f, 16.0f, 14.5f, 1.6f, rgb(60, 60, 56));
    img.polygon({13.5f, 7.5f, 18.5f, 7.5f, 16.0f, 5.5f}, rgb(60, 60, 56));
    img.outline(rgb(50, 40, 28));
    return img;
}

}  // namespace

void writeGameImages(Output& out) {
    out.bmp("Graphics/cursor.bmp", arrowCursor(), Key::White);
    out.bmp("Graphics/cursor2.bmp", grabCursor(), Key::White);
    out.bmp("Graphics/crosshair.bmp", crosshair(), Key::White);
    out.bmp("Graphics/stone.bmp", stoneImage(128, 128, 16, rgb(104, 98, 90), 0x570), Key::None);
    out.bmp("Graphics/stone2.bmp", stoneImage(128, 16, 16, rgb(84, 76, 68), 0x571), Key::None);
    out.bmp("Graphics/flag.bmp", flagImage(), Key::White);
    out.bmp("Graphics/bullet.bmp", bulletImage(), Key::Black);
    out.bmp("Graphics/bomb.bmp", bombImage(), Key::Black);
    out.bmp("Graphics/shrapnel.bmp", shrapnelImage(), Key::Black);
    out.bmp("Graphics/BACKGROUND1.bmp", skyImage(), Key::None);
    out.bmp("Graphics/dirt.bmp", dotImage(4, rgb(112, 86, 58), rgb(80, 60, 40)), Key::White);
    out.bmp("Graphics/blood.bmp", dotImage(4, rgb(170, 16, 16), rgb(120, 8, 8)), Key::White);
    out.tga("Graphics/smokebig.tga", smokeImage());
    for (int k = 1; k <= 12; ++k) {
        out.bmp("Graphics/explosions/exp" + std::to_string(k) + ".bmp", explosionFrame(k), Key::Black);
    }
    out.bmp("Graphics/vertex.bmp", vertexImage(9, false, true), Key::White);
    out.bmp("Graphics/vertex2.bmp", vertexImage(13, true, true), Key::White);
    out.bmp("Graphics/vertex3.bmp", vertexImage(13, true, false), Key::White);
    out.bmp("Graphics/bombzone.bmp", zoneImage(), Key::White);
}

}  // namespace contentgen
