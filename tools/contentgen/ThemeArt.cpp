// Graphics themes: three seamless terrain textures, a grass fringe and fifteen scenery overlays
// per theme. Overlays are keyed on white, so no drawn pixel may be pure white.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "Art.h"
#include "Rng.h"

namespace contentgen {
namespace {

// Side length in pixels of every square terrain texture.
constexpr int kTex = 256;
constexpr Colour kSnow = rgb(236, 242, 250);
constexpr Colour kSnowShade = rgb(196, 210, 228);

// Describes one theme. dir is the output folder. seed is the base that overlays offset (+40, +41,
// +77, +90) for their own generators. snowy turns on snowCap and the snow fringe. scorched picks
// darker sandbag, brick and barrel colours and shorter grass.
struct Theme {
    std::string dir;
    std::uint64_t seed;
    Colour leaf, leafDark, trunk, ground, rock, metal;
    bool snowy, scorched;
};

// Clamps t before blending, so callers can pass an unbounded ramp. soilTexture's (t − 0.3) × 2.2,
// for example, gives dark at t ≤ 0.3 and light from about t = 0.755 upward.
Colour noisy(Colour a, Colour b, float t) {
    return mix(a, b, std::clamp(t, 0.0f, 1.0f));
}

// Loose ground: two tones of fractal noise with small stones scattered across the wrap.
Image soilTexture(Colour dark, Colour light, Colour speck, int specks, std::uint64_t seed) {
    Image img(kTex, kTex);
    TileNoise n(seed);
    for (int j = 0; j < kTex; ++j) {
        for (int i = 0; i < kTex; ++i) {
            const float u = float(i) / kTex, v = float(j) / kTex;
            // A coarse fractal picks the tone between dark and light, and a fine one varies
            // brightness by ±10%.
            const float t = n.fractal(u, v, 4, 6);
            // Shifting u by 0.5 samples a different part of the same noise for the fine layer.
            const float fine = n.fractal(u + 0.5f, v, 32, 2);
            img.set(i, j, shade(noisy(dark, light, (t - 0.3f) * 2.2f), 0.9f + 0.2f * fine));
        }
    }
    // A separate generator, seeded apart from the noise, places the specks.
    Rng rng(seed + 1);
    for (int s = 0; s < specks; ++s) {
        // The radius stays at 2.6 or below, so every speck fits inside the ±3 pixel window scanned
        // below.
        const float cx = rng.range(0, kTex), cy = rng.range(0, kTex), r = rng.range(0.8f, 2.6f);
        const Colour c = shade(speck, rng.range(0.8f, 1.15f));
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                // The offset from the pixel centre to the speck's sub-pixel centre; cx = 10.3 and
                // dx = 0 give fx = 0.2.
                const float fx = float(dx) + 0.5f - (cx - std::floor(cx)),
                            fy = float(dy) + 0.5f - (cy - std::floor(cy));
                if (fx * fx + fy * fy <= r * r) {
                    // Adding kTex before the modulo keeps negative coordinates positive, so a
                    // speck that crosses an edge reappears on the opposite side and the tile stays
                    // seamless.
                    const int x = (int(cx) + dx + kTex) % kTex, y = (int(cy) + dy + kTex) % kTex;
                    // Pixels in the upper part of the speck are brightened as a highlight.
                    img.at(x, y) = fy < -r * 0.3f ? shade(c, 1.2f) : c;
                }
            }
        }
    }
    return img;
}

// Solid rock: strata and cracks over noise, optionally with moss or frost in the hollows.
Image rockTexture(Colour dark, Colour light, Colour growth, float growthAmount, std::uint64_t seed) {
    Image img(kTex, kTex);
    // Two noise fields: n drives tone and strata, and m drives the cracks and the growth.
    TileNoise n(seed), m(seed + 7);
    for (int j = 0; j < kTex; ++j) {
        for (int i = 0; i < kTex; ++i) {
            const float u = float(i) / kTex, v = float(j) / kTex;
            const float t = n.fractal(u, v, 4, 6);
            // Six whole sine periods across v make the band pattern repeat vertically, and the
            // noise term bends the bands.
            const float strata = 0.5f + 0.5f * std::sin((v * 6.0f + t * 1.6f) * 6.2831853f);
            // Distance from the 0.5 level of the second field; only a thin contour near that level
            // counts as a crack.
            const float crack = std::abs(m.fractal(u, v, 6, 3) - 0.5f);
            Colour c = noisy(dark, light, t * 1.2f - 0.15f + 0.25f * strata);
            // The core of a crack is darkened, and a narrow rim just outside it is lightened.
            if (crack < 0.006f) {
                c = shade(c, 0.72f);
            } else if (crack < 0.011f) {
                c = shade(c, 1.12f);
            }
            const float g = m.fractal(u + 0.3f, v + 0.6f, 3, 4);
            // growthAmount sets the threshold. With 0.45, growth starts where g > 0.55 and reaches
            // full colour 1/6 above that, so g = 0.6 gives a 0.3 blend; a value of 0 turns growth
            // off.
            if (growthAmount > 0 && g > 1.0f - growthAmount) {
                c = mix(c, growth, std::min(1.0f, (g - (1.0f - growthAmount)) * 6.0f));
            }
            img.set(i, j, c);
        }
    }
    return img;
}

// Set stones (cobbles, bricks, rubble) from a wrapped cell pattern.
Image stoneTexture(Colour stone, Colour joint, int cellsX, int cellsY, float jitter, std::uint64_t seed) {
    Image img(kTex, kTex);
    Rng rng(seed);
    // One centre and one tone per cell, stored in row-major order.
    std::vector<float> px(std::size_t(cellsX * cellsY)), py(px.size()), tone(px.size());
    for (int cy = 0; cy < cellsY; ++cy) {
        for (int cx = 0; cx < cellsX; ++cx) {
            const std::size_t k = std::size_t(cy * cellsX + cx);
            // Odd rows shift by half a cell, giving a running bond like laid bricks.
            const float offset = (cy % 2) * 0.5f;
            px[k] = (float(cx) + offset + 0.5f + rng.range(-jitter, jitter)) / float(cellsX);
            py[k] = (float(cy) + 0.5f + rng.range(-jitter, jitter)) / float(cellsY);
            tone[k] = rng.range(0.82f, 1.12f);
        }
    }
    TileNoise n(seed + 3);
    const float sx = float(cellsX), sy = float(cellsY);
    for (int j = 0; j < kTex; ++j) {
        for (int i = 0; i < kTex; ++i) {
            const float u = (float(i) + 0.5f) / kTex, v = (float(j) + 0.5f) / kTex;
            float best = 9, second = 9;
            std::size_t bestK = 0;
            // A brute-force search over every cell finds the nearest and second-nearest centres
            // for each pixel.
            for (std::size_t k = 0; k < px.size(); ++k) {
                float dx = std::abs(u - px[k]), dy = std::abs(v - py[k]);
                // Taking the shorter way round wraps the cells across the edges so the tile is
                // seamless, and scaling by the cell count measures distances in cells.
                dx = std::min(dx, 1 - dx) * sx;
                dy = std::min(dy, 1 - dy) * sy;
                // The metric is mostly the larger axis distance, which squares off the stones
                // instead of giving round cells; the 0.8 weight stretches them slightly along x.
                const float d = std::max(dx * 0.8f, dy) + 0.25f * std::min(dx, dy);
                if (d < best) {
                    second = best;
                    best = d;
                    bestK = k;
                } else if (d < second) {
                    second = d;
                }
            }
            const float grain = n.fractal(u, v, 16, 3);
            Colour c = shade(stone, tone[bestK] * (0.85f + 0.3f * grain));
            // Nearly equal distances mean the pixel lies near the border between two stones. For
            // example, an edge of 0.05 is drawn as mortar and 0.1 as a darkened rim.
            const float edge = second - best;
            if (edge < 0.07f) {
                c = shade(joint, 0.9f + 0.2f * grain);
            } else if (edge < 0.13f) {
                c = shade(c, 0.8f);
            }
            img.set(i, j, c);
        }
    }
    return img;
}

// The fringe laid along the top edge of grassy terrain: blades above row 9, a soft band
// below that overlaps the ground. Tiles along its length.
Image fringe(const Theme& t) {
    // 128 wide so it tiles along its length, and 20 tall.
    Image img(128, 20);
    Rng rng(t.seed + 40);
    TileNoise n(t.seed + 41);
    const Colour base = t.snowy ? kSnowShade : t.leafDark;
    for (int i = 0; i < 128; ++i) {
        // A noise value sampled along x sets how far the soft band reaches down in each column.
        const float wob = n.at(float(i) / 16.0f, 0.5f, 8);
        const int bottom = 13 + int(wob * 5.0f);
        for (int j = 9; j < bottom; ++j) {
            // Brightness falls toward the bottom: with bottom at 15, row 9 gets 1.0 and row 14
            // gets 0.875.
            img.set(i, j, shade(base, 0.85f + 0.15f * float(bottom - j) / 6.0f));
        }
    }
    if (t.snowy) {
        // Drifted snow: a rounded lip over the edge.
        for (int i = 0; i < 128; ++i) {
            // The height of the snow lip in each column.
            const float h = 3.0f + 3.0f * n.at(float(i) / 12.0f, 2.5f, 10);
            // Snow fills from 10 − h down to row 11, covering the top of the band, and the topmost
            // snow pixel is shaded separately.
            for (int j = int(10.0f - h); j < 12; ++j) {
                img.set(i, j, j == int(10.0f - h) ? shade(kSnow, 1.02f) : kSnow);
            }
        }
        // Snowy fringes end here, without grass blades.
        return img;
    }
    for (int b = 0; b < 150; ++b) {
        const float x = rng.range(0, 128);
        // Scorched themes get shorter blades, 4 to 7 pixels instead of 4 to 9.5.
        const float h = rng.range(4.0f, t.scorched ? 7.0f : 9.5f);
        const float lean = rng.range(-2.5f, 2.5f);
        const Colour c = shade(rng.below(2) == 0 ? t.leaf : t.leafDark, rng.range(0.85f, 1.2f));
        for (int s = 0; s <= 12; ++s) {
            const float f = float(s) / 12.0f;
            // lean × f² bends each blade more toward its tip, and the double modulo keeps x in
            // 0..127 even when it is negative, so blades wrap across the seam.
            const int px = (int(std::floor(x + lean * f * f)) % 128 + 128) % 128;
            // Thirteen points from the root at row 10 up to height h make up each blade.
            img.set(px, int(std::floor(10.5f - h * f)), c);
        }
    }
    return img;
}

// ---- scenery ----

void snowCap(Image& img) {
    // Settle snow on every drawn pixel whose upper neighbour is empty.
    Image before = img;
    // The tests read the copy taken before any snow was painted, so each decision depends only on
    // the original shape.
    for (int j = 0; j < img.height; ++j) {
        for (int i = 0; i < img.width; ++i) {
            if (alpha(before.at(i, j)) == 0) {
                continue;
            }
            const bool open = j == 0 || alpha(before.at(i, j - 1)) == 0;
            // The pixel just below an exposed top gets a shaded second layer, except where (i + j)
            // % 3 == 0, which leaves a speckled edge.
            const bool open2 = j <= 1 || alpha(before.at(i, j - 2)) == 0;
            if (open) {
                img.at(i, j) = kSnow;
            } else if (open2 && (i + j) % 3 != 0) {
                img.at(i, j) = kSnowShade;
            }
        }
    }
}

Image leafyTree(const Theme& t, int w, int h, std::uint64_t seed) {
    Image img(w, h);
    Rng rng(seed);
    const float cx = float(w) / 2;
    // The trunk tapers from 7 px at the base to 4 px at 40% height; polygon takes a flat list of
    // x, y pairs.
    img.polygon(
        {cx - 3.5f, float(h), cx + 3.5f, float(h), cx + 2.0f, float(h) * 0.4f, cx - 2.0f, float(h) * 0.4f},
        t.trunk);
    img.capsule(cx, float(h) * 0.55f, cx + float(w) * 0.22f, float(h) * 0.38f, 1.5f, t.trunk);
    img.capsule(cx, float(h) * 0.6f, cx - float(w) * 0.2f, float(h) * 0.42f, 1.4f, t.trunk);
    // 26 foliage clumps are scattered in an ellipse around 33% height. Each is a dark disc with a
    // smaller, lighter disc offset up and to the left as its lit side.
    for (int k = 0; k < 26; ++k) {
        const float a = rng.range(0, 6.2831853f), d = rng.range(0, 0.32f);
        const float bx = cx + std::cos(a) * d * float(w),
                    by = float(h) * 0.33f + std::sin(a) * d * float(h) * 0.55f;
        const float r = rng.range(float(w) * 0.1f, float(w) * 0.17f);
        img.disc(bx, by, r, shade(t.leafDark, rng.range(0.85f, 1.0f)));
        img.disc(bx - r * 0.25f, by - r * 0.3f, r * 0.7f, shade(t.leaf, rng.range(0.9f, 1.15f)));
    }
    img.outline(shade(t.leafDark, 0.5f));
    return img;
}

Image pineTree(const Theme& t, int w, int h) {
    Image img(w, h);
    const float cx = float(w) / 2;
    img.fillRect(int(cx) - 2, h - 14, 4, 14, t.trunk);
    // Each tier starts 16% of the height below the previous one but is 30% tall, so the tiers
    // overlap. The half-width grows from 16% to 48% of w, and the last tier spans 66% to 96% of h.
    for (int tier = 0; tier < 5; ++tier) {
        const float top = float(h) * (0.02f + 0.16f * float(tier));
        const float bottom = top + float(h) * 0.3f;
        const float half = float(w) * (0.16f + 0.08f * float(tier));
        img.polygon({cx, top, cx + half, bottom, cx - half, bottom},
                    shade(t.leafDark, 0.9f + 0.04f * float(tier)));
        // A lighter inner triangle, wider to the left, gives each tier a highlight.
        img.polygon({cx, top + 2, cx + half * 0.4f, bottom - 2, cx - half * 0.6f, bottom - 1}, t.leaf);
    }
    img.outline(shade(t.leafDark, 0.45f));
    return img;
}

Image palmTree(const Theme& t, int w, int h) {
    Image img(w, h);
    const float cx = float(w) / 2;
    // The trunk rises through 78% of the height in 20 capsules whose shades alternate to show
    // rings.
    for (int s = 0; s < 20; ++s) {
        const float f0 = float(s) / 20.0f, f1 = float(s + 1) / 20.0f;
        // The trunk bends sideways by up to 6 pixels along a sine.
        auto x = [&](float f) { return cx + 6.0f * std::sin(f * 2.2f); };
        img.capsule(x(f0), float(h) - f0 * float(h) * 0.78f, x(f1), float(h) - f1 * float(h) * 0.78f, 2.2f,
                    s % 2 == 0 ? t.trunk : shade(t.trunk, 0.85f));
    }
    // The crown sits at 22% of the height, level with the top of the trunk.
    const float tx = cx + 6.0f * std::sin(0.78f * 2.2f), ty = float(h) * 0.22f;
    for (int k = 0; k < 7; ++k) {
        // Seven fronds at π/6 steps from −π to 0 fan over the upper half, since y grows downward.
        const float a = -3.1415927f + float(k) * 3.1415927f / 6.0f;
        for (int s = 0; s < 12; ++s) {
            const float f = float(s) / 12.0f;
            const float px = tx + std::cos(a) * f * float(w) * 0.46f;
            // The f² term makes each frond droop toward its tip, and the disc radius tapers from
            // 3.4 to about 1.
            const float py = ty + std::sin(a) * f * float(w) * 0.3f + f * f * float(h) * 0.16f;
            img.disc(px, py, 2.6f * (1.0f - f) + 0.8f, k % 2 == 0 ? t.leaf : t.leafDark);
        }
    }
    img.outline(shade(t.leafDark, 0.45f));
    return img;
}

Image deadTree(const Theme& t, int w, int h, std::uint64_t seed) {
    Image img(w, h);
    Rng rng(seed);
    // Holding the lambda in std::function lets it call itself recursively.
    std::function<void(float, float, float, float, float, int)> branch = [&](float x, float y, float a,
                                                                             float len, float r, int depth) {
        const float ex = x + std::cos(a) * len, ey = y + std::sin(a) * len;
        img.capsule(x, y, ex, ey, r, t.trunk);
        if (depth == 0) {
            return;
        }
        // Rng draws happen in depth-first order, so a given seed always gives the same shape.
        branch(ex, ey, a - rng.range(0.3f, 0.7f), len * 0.68f, r * 0.65f, depth - 1);
        branch(ex, ey, a + rng.range(0.3f, 0.7f), len * 0.68f, r * 0.65f, depth - 1);
    };
    // Starts at the bottom centre pointing up (−π/2 in screen coordinates). Depth 4 draws 1 + 2 +
    // 4 + 8 + 16 = 31 segments, each level 0.68 times as long and 0.65 times as thick.
    branch(float(w) / 2, float(h), -1.5708f, float(h) * 0.36f, 3.2f, 4);
    img.outline(shade(t.trunk, 0.5f));
    return img;
}

Image bush(const Theme& t, int w, int h, std::uint64_t seed, bool dry) {
    Image img(w, h);
    Rng rng(seed);
    // 14 clumps, with centres in the middle half of the width and between 45% and 80% of the way
    // down.
    for (int k = 0; k < 14; ++k) {
        const float bx = rng.range(float(w) * 0.25f, float(w) * 0.75f),
                    by = rng.range(float(h) * 0.45f, float(h) * 0.8f);
        const float r = rng.range(float(h) * 0.18f, float(h) * 0.3f);
        if (dry) {
            // Dry bushes draw five twigs from the bottom row, fanning upward between −2.8 and −0.3
            // rad and 1.6 r long.
            for (int s = 0; s < 5; ++s) {
                const float a = rng.range(-2.8f, -0.3f);
                img.capsule(bx, float(h) - 1, bx + std::cos(a) * r * 1.6f,
                            float(h) - 1 + std::sin(a) * r * 1.6f, 0.6f,
                            shade(t.leaf, rng.range(0.8f, 1.1f)));
            }
        } else {
            img.disc(bx, by, r, shade(t.leafDark, rng.range(0.85f, 1.0f)));
            img.disc(bx - r * 0.2f, by - r * 0.3f, r * 0.6f, shade(t.leaf, rng.range(0.9f, 1.1f)));
        }
    }
    img.outline(shade(t.leafDark, 0.5f));
    return img;
}

Image boulder(const Theme& t, int w, int h, std::uint64_t seed) {
    Image img(w, h);
    Rng rng(seed);
    std::vector<float> pts;
    const float cx = float(w) / 2, cy = float(h) * 0.58f;
    // 11 vertices evenly spaced in angle, each with its radius jittered between 0.8 and 1.0.
    for (int k = 0; k < 11; ++k) {
        const float a = float(k) / 11.0f * 6.2831853f;
        const float r = rng.range(0.8f, 1.0f);
        pts.push_back(cx + std::cos(a) * float(w) * 0.46f * r);
        // Clamped to h − 0.5 so the bottom is flat where the boulder rests on the ground.
        pts.push_back(std::min(float(h) - 0.5f, cy + std::sin(a) * float(h) * 0.44f * r));
    }
    img.polygon(pts, t.rock);
    TileNoise n(seed);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (alpha(img.at(i, j)) != 0) {
                // This is positive up and to the left of the centre, so that side is lit; each
                // covered pixel is reshaded from t.rock, replacing the flat polygon fill.
                const float lightDir = (cx - float(i)) / float(w) + (cy - float(j)) / float(h);
                img.at(i, j) = shade(
                    t.rock, 0.85f + 0.35f * lightDir + 0.2f * n.fractal(float(i) / w, float(j) / h, 4, 3));
            }
        }
    }
    img.outline(shade(t.rock, 0.4f));
    return img;
}

Image sandbags(const Theme& t) {
    Image img(64, 28);
    const Colour bag = t.scorched ? rgb(150, 130, 96) : rgb(176, 156, 112);
    for (int row = 0; row < 3; ++row) {
        // Rows of 4, 4 and 3 bags, each row 8 px higher than the last; odd rows shift 7 px to sit
        // between the bags below.
        const int n = 4 - row / 2;
        for (int k = 0; k < n; ++k) {
            const float x = 8.0f + float(row % 2) * 7.0f + float(k) * 15.0f;
            const float y = 22.0f - float(row) * 8.0f;
            // A dark ellipse under a smaller, lighter one offset up and to the left, then a 1 px
            // seam near the right end.
            img.ellipse(x, y, 8.0f, 4.6f, shade(bag, 0.9f));
            img.ellipse(x - 1.0f, y - 1.2f, 6.0f, 3.0f, bag);
            img.fillRect(int(x) + 5, int(y) - 2, 1, 4, shade(bag, 0.7f));
        }
    }
    img.outline(shade(bag, 0.45f));
    return img;
}

Image barbedWire(const Theme& t) {
    Image img(64, 24);
    const Colour post = t.trunk, wire = rgb(90, 90, 96);
    // Three posts, each a slanted stake with a cross piece.
    for (int p : {4, 30, 56}) {
        img.capsule(float(p), 23.5f, float(p + 2), 4.0f, 0.8f, post);
        img.capsule(float(p) - 3, 10.0f, float(p) + 5, 17.0f, 0.6f, post);
    }
    for (int i = 0; i < 64; ++i) {
        for (int strand = 0; strand < 3; ++strand) {
            // Three strands 5 px apart, each wobbling ±2 px with its own phase.
            const float y =
                8.0f + float(strand) * 5.0f + 2.0f * std::sin(float(i) * 0.7f + float(strand) * 2.0f);
            img.set(i, int(y), wire);
            // Every sixth column, staggered per strand, gets a 3 px barb.
            if ((i + strand * 3) % 6 == 0) {
                img.set(i, int(y) - 1, wire);
                img.set(i, int(y) + 1, wire);
            }
        }
    }
    // The wire gets no outline.
    return img;
}

Image ruinWall(const Theme& t, std::uint64_t seed) {
    Image img(72, 64);
    Rng rng(seed);
    const Colour brick = t.scorched ? rgb(120, 104, 92) : rgb(168, 120, 96);
    std::vector<int> top(72);
    for (int i = 0; i < 72; ++i) {
        // Column heights of 4 + 30|sin| plus a random rng.below(5) term give a broken, jagged top.
        top[std::size_t(i)] = 4 + int(30.0f * std::abs(std::sin(float(i) * 0.045f + 0.3f))) + rng.below(5);
    }
    for (int j = 0; j < 64; ++j) {
        for (int i = 0; i < 72; ++i) {
            if (j < top[std::size_t(i)]) {
                continue;
            }
            // Courses are 5 px tall and bricks 10 px wide, and odd courses shift by 5 px.
            const int row = j / 5, off = (row % 2) * 5;
            const bool joint = j % 5 == 4 || (i + off) % 10 == 9;
            // Mortar is a fixed grey, and each brick takes one of five tones from its index along
            // the course.
            Colour c = joint ? rgb(150, 144, 132) : shade(brick, 0.85f + 0.03f * float((i + off) / 10 % 5));
            if (i > 26 && i < 42 && j > 30 && j < 52) {
                continue;  // a window hole
            }
            img.set(i, j, c);
        }
    }
    img.outline(shade(brick, 0.4f));
    return img;
}

Image tankWreck(const Theme& t) {
    Image img(96, 44);
    const Colour hull = t.metal, dark = shade(t.metal, 0.65f);
    // Drawn back to front (tracks, wheels, hull, turret, barrel, damage), so later shapes cover
    // earlier ones.
    img.polygon({6, 30, 90, 30, 84, 42, 12, 42}, dark);  // tracks
    for (int k = 0; k < 7; ++k) {
        // Seven road wheels 11 px apart from x = 16 to 82, each with a dark hub.
        img.disc(16.0f + float(k) * 11.0f, 36.5f, 4.0f, shade(hull, 0.8f));
        img.disc(16.0f + float(k) * 11.0f, 36.5f, 1.6f, dark);
    }
    img.polygon({4, 30, 10, 20, 84, 20, 92, 30}, hull);
    img.polygon({30, 20, 34, 10, 60, 10, 64, 20}, shade(hull, 1.1f));
    // Gun barrel drooping, broken.
    img.capsule(62.0f, 14.0f, 84.0f, 19.0f, 1.6f, hull);
    // Scorch and a hole.
    img.disc(46.0f, 24.0f, 3.5f, shade(hull, 0.35f));
    img.disc(40.0f, 14.0f, 2.5f, shade(hull, 0.5f));
    img.outline(shade(hull, 0.35f));
    return img;
}

Image crates(const Theme& t) {
    Image img(48, 36);
    const Colour wood = t.snowy ? rgb(150, 116, 80) : rgb(164, 126, 80);
    // Each crate is a fill and a dark diagonal brace, then a 2 px frame on every side drawn over
    // the ends of the brace.
    auto crate = [&](int x, int y, int s) {
        img.fillRect(x, y, s, s, wood);
        for (int k = 0; k < s; ++k) {
            img.set(x + k, y + k, shade(wood, 0.7f));
        }
        img.fillRect(x, y, s, 2, shade(wood, 0.8f));
        img.fillRect(x, y + s - 2, s, 2, shade(wood, 0.8f));
        img.fillRect(x, y, 2, s, shade(wood, 0.8f));
        img.fillRect(x + s - 2, y, 2, s, shade(wood, 0.8f));
    };
    crate(2, 16, 20);
    crate(24, 18, 18);
    // A third, smaller crate stacked across the top of the other two.
    crate(12, 1, 15);
    img.outline(shade(wood, 0.35f));
    return img;
}

Image signPost(const Theme& t) {
    Image img(40, 48);
    img.fillRect(18, 8, 4, 40, t.trunk);
    // Two boards pointing opposite ways, with rows of dark dots marking lettering.
    img.polygon({2, 8, 32, 8, 38, 14, 32, 20, 2, 20}, rgb(196, 170, 120));
    img.polygon({34, 24, 6, 24, 1, 29, 6, 34, 34, 34}, rgb(180, 152, 104));
    for (int i = 6; i < 30; i += 3) {
        img.fillRect(i, 13, 2, 2, rgb(70, 56, 40));
        img.fillRect(i + 3, 28, 2, 2, rgb(70, 56, 40));
    }
    img.outline(shade(t.trunk, 0.45f));
    return img;
}

Image fence(const Theme& t) {
    Image img(64, 28);
    // Posts at x = 3, 18, 33, 48 and 63.
    for (int p = 3; p < 64; p += 15) {
        img.fillRect(p, 4, 3, 24, t.trunk);
    }
    // The rails are drawn after the posts so they run across them.
    img.fillRect(0, 9, 64, 3, shade(t.trunk, 1.15f));
    img.fillRect(0, 18, 64, 3, shade(t.trunk, 1.15f));
    img.outline(shade(t.trunk, 0.45f));
    return img;
}

Image stump(const Theme& t) {
    Image img(32, 24);
    // A tapered stump with a lighter elliptical cut face on top and a root on either side.
    img.polygon({7, 23, 25, 23, 22, 8, 10, 8}, t.trunk);
    img.ellipse(16.0f, 8.0f, 6.0f, 2.5f, shade(t.trunk, 1.4f));
    img.capsule(8.0f, 22.0f, 2.0f, 23.0f, 1.4f, t.trunk);
    img.capsule(24.0f, 22.0f, 30.0f, 23.0f, 1.4f, t.trunk);
    img.outline(shade(t.trunk, 0.45f));
    return img;
}

Image tankTrap(const Theme& t) {
    Image img(40, 32);
    const Colour steel = shade(t.metal, 0.9f);
    // Three beams crossing, each in a different shade.
    img.capsule(4, 30, 34, 4, 2.0f, steel);
    img.capsule(6, 4, 36, 30, 2.0f, shade(steel, 0.85f));
    img.capsule(20, 2, 20, 30, 2.0f, shade(steel, 1.1f));
    img.outline(shade(steel, 0.4f));
    return img;
}

Image barrels(const Theme& t) {
    Image img(40, 32);
    const Colour c = t.scorched ? rgb(120, 70, 40) : rgb(70, 96, 70);
    // The second barrel's top sits 2 px lower and its body is 10% darker; each barrel has two
    // hoops and a lighter vertical stripe.
    for (int k = 0; k < 2; ++k) {
        const int x = 3 + k * 17;
        img.fillRect(x, 8 + k * 2, 15, 24 - k * 2, shade(c, 1.0f - 0.1f * float(k)));
        img.fillRect(x, 14 + k * 2, 15, 2, shade(c, 0.7f));
        img.fillRect(x, 24, 15, 2, shade(c, 0.7f));
        img.fillRect(x + 3, 8 + k * 2, 3, 24 - k * 2, shade(c, 1.25f));
    }
    img.outline(shade(c, 0.4f));
    return img;
}

Image bamboo(const Theme& t) {
    Image img(40, 96);
    Rng rng(t.seed + 90);
    // Six stalks 6 px apart; the top and lean come from t.seed + 90, so they are fixed per theme.
    for (int k = 0; k < 6; ++k) {
        const float x = 5.0f + float(k) * 6.0f;
        const float top = rng.range(2, 30);
        const float lean = rng.range(-4, 4);
        img.capsule(x, 96, x + lean, top, 1.4f, mix(t.leaf, rgb(170, 170, 80), 0.5f));
        for (float y = top + 8; y < 96; y += 11) {
            // Interpolates the stalk's x at height y, from x at the bottom to x + lean at the top,
            // so the nodes sit on the leaning stalk.
            const float xx = x + lean * (96 - y) / (96 - top);
            img.fillRect(int(xx) - 1, int(y), 3, 1, shade(t.leafDark, 0.8f));
            // Leaves point right on even stalks and left on odd ones.
            img.capsule(xx, y, xx + (k % 2 == 0 ? 6.0f : -6.0f), y - 4, 1.0f, t.leaf);
        }
    }
    img.outline(shade(t.leafDark, 0.45f));
    return img;
}

Image fern(const Theme& t) {
    Image img(48, 32);
    for (int k = 0; k < 7; ++k) {
        // Seven fronds from −2.9 rad in 0.42 rad steps fan upward from the bottom centre.
        const float a = -2.9f + float(k) * 0.42f;
        for (int s = 0; s < 16; ++s) {
            const float f = float(s) / 16.0f;
            // The f² × 10 term droops the tips.
            const float x = 24 + std::cos(a) * f * 24, y = 31 + std::sin(a) * f * 26 + f * f * 10;
            img.disc(x, y, 1.8f * (1.0f - f) + 0.6f, k % 2 == 0 ? t.leaf : t.leafDark);
        }
    }
    img.outline(shade(t.leafDark, 0.45f));
    return img;
}

Image flowers(const Theme& t, Colour petal) {
    Image img(32, 16);
    Rng rng(t.seed + 77);
    // Nine stems from t.seed + 77, drawn without an outline.
    for (int k = 0; k < 9; ++k) {
        const float x = rng.range(3, 29), h = rng.range(5, 12);
        img.capsule(x, 16, x + rng.range(-1.5f, 1.5f), 16 - h, 0.5f, t.leafDark);
        img.disc(x, 16 - h, 1.6f, shade(petal, rng.range(0.85f, 1.1f)));
    }
    return img;
}

Image hut(const Theme& t) {
    Image img(80, 64);
    const Colour thatch = rgb(176, 150, 90), wall = rgb(140, 108, 70);
    // Two stilt posts, then a wall with slats every 4 px and a dark doorway.
    for (int p : {8, 70}) {
        img.fillRect(p, 28, 3, 36, t.trunk);
    }
    img.fillRect(10, 34, 60, 26, wall);
    for (int i = 10; i < 70; i += 4) {
        img.fillRect(i, 34, 1, 26, shade(wall, 0.8f));
    }
    img.fillRect(32, 44, 14, 16, shade(wall, 0.4f));
    // The roof triangle is drawn over the top of the wall.
    img.polygon({0, 36, 40, 6, 80, 36}, thatch);
    // A collapsed corner of the roof.
    img.polygon({56, 24, 80, 36, 72, 38, 60, 32}, 0);
    // Thatch marks along rows 30 to 34, placed after the corner is cut.
    for (int i = 4; i < 76; i += 3) {
        img.set(i, 30 + (i % 5), shade(thatch, 0.75f));
    }
    img.outline(shade(t.trunk, 0.45f));
    return img;
}

Image planeWreck(const Theme& t) {
    Image img(96, 40);
    const Colour skin = shade(t.metal, 1.15f);
    // The fuselage body, before the wing and fin are drawn over it.
    img.polygon({4, 26, 70, 20, 92, 28, 70, 36, 8, 34}, skin);
    img.polygon({40, 24, 56, 24, 70, 8, 62, 8}, shade(skin, 0.85f));  // broken wing up
    img.polygon({6, 26, 14, 12, 18, 12, 16, 28}, shade(skin, 0.9f));  // tail fin
    // A dark disc and a thin capsule at the nose end, then a scorch disc on the fuselage.
    img.disc(82.0f, 28.0f, 4.0f, shade(skin, 0.6f));
    img.capsule(86, 22, 94, 16, 1.0f, shade(skin, 0.5f));
    img.disc(30.0f, 29.0f, 3.0f, shade(skin, 0.35f));
    img.outline(shade(skin, 0.35f));
    return img;
}

Image bones(const Theme& t) {
    // A burnt-out gun carriage: wheel and trail, half sunk.
    Image img(56, 36);
    const Colour wood = shade(t.trunk, 0.8f), steel = t.metal;
    img.disc(20.0f, 22.0f, 11.0f, wood);
    // Colour 0 over the inner wheel leaves a 2.5 px rim, and the eight spokes at roughly 45° steps
    // are drawn into the gap afterward.
    img.disc(20.0f, 22.0f, 8.5f, 0);
    for (int k = 0; k < 8; ++k) {
        const float a = float(k) * 0.785f;
        img.capsule(20, 22, 20 + std::cos(a) * 9, 22 + std::sin(a) * 9, 0.8f, wood);
    }
    img.capsule(22, 24, 54, 34, 2.0f, wood);
    img.capsule(10, 18, 40, 8, 2.2f, steel);
    img.outline(shade(wood, 0.4f));
    return img;
}

// A narrow town house: plaster or brick front, a row of windows per storey and a pitched roof.
Image townHouse(const Theme& t, int w, int storeys, Colour wall, std::uint64_t seed) {
    const int storeyH = 30, roofH = 22;
    // For example, 3 storeys give 22 + 90 + 4 = 116 px.
    const int h = roofH + storeys * storeyH + 4;
    Image img(w, h);
    Rng rng(seed);
    const Colour roof = rgb(150, 70, 52);
    img.polygon({0, float(roofH), float(w) / 2, 0, float(w), float(roofH)}, roof);
    // Every fourth row is darkened as a tile course, but only where the roof polygon was drawn.
    for (int j = 4; j < roofH; j += 4) {
        for (int i = 0; i < w; ++i) {
            if (img.inside(i, j) && alpha(img.at(i, j)) != 0) {
                img.set(i, j, shade(roof, 0.75f));
            }
        }
    }
    img.fillRect(2, roofH, w - 4, h - roofH, wall);
    // Each wall pixel is reset to one of four random shades, replacing the flat fill with grain.
    for (int j = roofH; j < h; ++j) {
        for (int i = 2; i < w - 2; ++i) {
            img.set(i, j, shade(wall, 0.9f + 0.04f * float(rng.below(4))));
        }
    }
    // One window per 16 px of usable width, with at least one; w = 56 gives 3 windows spaced 52/3
    // ≈ 17.3 px apart.
    const int windows = std::max(1, (w - 8) / 16);
    const float gap = float(w - 4) / float(windows);
    for (int s = 0; s < storeys; ++s) {
        const int top = roofH + s * storeyH + 6;
        for (int k = 0; k < windows; ++k) {
            // Centres each 8 px window in its slot; for w = 56, k = 0 gives x = 2 + 8 − 4 = 6.
            const int x = 2 + int(gap * float(k) + gap / 2) - 4;
            // rng.below(5) == 0 chooses which windows are lit.
            const bool lit = rng.below(5) == 0;
            // Each window gets a dark bar down the middle and a sill below.
            img.fillRect(x, top, 8, 13, lit ? rgb(230, 200, 110) : rgb(52, 60, 72));
            img.fillRect(x + 3, top, 2, 13, shade(t.trunk, 0.8f));
            img.fillRect(x - 1, top + 13, 10, 2, shade(wall, 0.7f));
        }
    }
    // The door is centred at the bottom.
    img.fillRect(w / 2 - 5, h - 17, 10, 17, shade(t.trunk, 0.9f));
    img.outline(shade(wall, 0.4f));
    return img;
}

// A church tower with a spire, the landmark above the roofs.
Image churchTower(const Theme& t) {
    Image img(48, 140);
    const Colour stone = rgb(170, 162, 148);
    // The spire occupies the top 44 rows, then the stone shaft follows with a course line every 6
    // px.
    img.polygon({8, 44, 24, 0, 40, 44}, rgb(84, 104, 96));
    img.fillRect(6, 44, 36, 96, stone);
    for (int j = 48; j < 140; j += 6) {
        img.fillRect(6, j, 36, 1, shade(stone, 0.8f));
    }
    // A clock face with two hands, with a dark opening and a door below it.
    img.disc(24, 62, 7, rgb(220, 210, 180));
    img.line(24, 62, 24, 57, rgb(40, 40, 40));
    img.line(24, 62, 28, 62, rgb(40, 40, 40));
    img.fillRect(18, 80, 12, 20, rgb(52, 60, 72));
    img.fillRect(17, 118, 14, 22, shade(t.trunk, 0.9f));
    img.outline(shade(stone, 0.4f));
    return img;
}

Image lampPost(const Theme& t) {
    Image img(20, 64);
    const Colour iron = rgb(50, 54, 60);
    // A post on a wider base, with a lamp housing that has lit glass inside it.
    img.fillRect(9, 12, 3, 52, iron);
    img.fillRect(6, 60, 9, 4, iron);
    img.polygon({4, 4, 16, 4, 14, 14, 6, 14}, iron);
    img.fillRect(7, 6, 6, 7, rgb(236, 210, 120));
    img.outline(shade(iron, 0.5f));
    return img;
}

Image cart(const Theme& t) {
    Image img(64, 36);
    // A cart bed with plank lines every 8 px, a shaft to the right and one wheel made of three
    // concentric discs.
    img.fillRect(4, 10, 52, 12, shade(t.trunk, 1.1f));
    for (int i = 6; i < 56; i += 8) {
        img.fillRect(i, 10, 1, 12, shade(t.trunk, 0.7f));
    }
    img.capsule(56, 16, 63, 12, 1.2f, t.trunk);
    img.disc(18, 26, 9, shade(t.trunk, 0.8f));
    img.disc(18, 26, 6, rgb(40, 34, 28));
    img.disc(18, 26, 2, shade(t.trunk, 0.8f));
    img.outline(shade(t.trunk, 0.45f));
    return img;
}

void writeTheme(Output& out, const Theme& t, const std::function<Image(int)>& overlay, Image tex0, Image tex1,
                Image tex2) {
    // Textures are written without a key; the fringe and the overlays are keyed on white.
    out.bmp(t.dir + "/texture0.bmp", tex0, Key::None);
    out.bmp(t.dir + "/texture1.bmp", tex1, Key::None);
    out.bmp(t.dir + "/texture2.bmp", tex2, Key::None);
    // The fringe is always ov00, and the overlay callback supplies ov01 to ov15.
    out.bmp(t.dir + "/ov00.bmp", fringe(t), Key::White);
    for (int k = 1; k <= 15; ++k) {
        Image img = overlay(k);
        if (t.snowy) {
            // Snow is added only to the overlays, because the fringe draws its own snow.
            snowCap(img);
        }
        char name[16];
        // %02d pads to two digits, e.g. "/ov07.bmp", which fits in the 16-byte buffer.
        std::snprintf(name, sizeof name, "/ov%02d.bmp", k);
        out.bmp(t.dir + name, img, Key::White);
    }
}

}  // namespace

// Each Theme is brace-initialised in field order: dir, seed, leaf, leafDark, trunk, ground, rock,
// metal, snowy, scorched.
void writeThemes(Output& out) {
    // Temperate farmland.
    const Theme def{"Graphics/default",
                    100,
                    rgb(92, 150, 56),
                    rgb(58, 104, 38),
                    rgb(104, 78, 52),
                    rgb(120, 92, 62),
                    rgb(140, 136, 128),
                    rgb(92, 100, 84),
                    false,
                    false};
    // The three textures are built as arguments before writeTheme runs, while the overlays are
    // built inside it, one lambda call for each k from 1 to 15 with default covering 15. Here rock
    // growth of 0 means no moss, and 8 by 16 unjittered cells give regular stones.
    writeTheme(
        out, def,
        [&](int k) -> Image {
            switch (k) {
                case 1:
                    return leafyTree(def, 72, 96, 1);
                case 2:
                    return pineTree(def, 48, 96);
                case 3:
                    return bush(def, 48, 32, 3, false);
                case 4:
                    return boulder(def, 48, 32, 4);
                case 5:
                    return sandbags(def);
                case 6:
                    return barbedWire(def);
                case 7:
                    return ruinWall(def, 7);
                case 8:
                    return tankWreck(def);
                case 9:
                    return crates(def);
                case 10:
                    return signPost(def);
                case 11:
                    return fence(def);
                case 12:
                    return stump(def);
                case 13:
                    return leafyTree(def, 56, 72, 13);
                case 14:
                    return flowers(def, rgb(220, 60, 50));
                default:
                    return barrels(def);
            }
        },
        soilTexture(rgb(96, 70, 46), rgb(146, 112, 74), rgb(150, 140, 124), 260, 101),
        rockTexture(rgb(92, 90, 86), rgb(168, 164, 156), rgb(0, 0, 0), 0.0f, 102),
        stoneTexture(rgb(164, 108, 84), rgb(150, 144, 130), 8, 16, 0.0f, 103));

    const Theme jungle{"Graphics/jungle",
                       200,
                       rgb(70, 150, 60),
                       rgb(30, 92, 40),
                       rgb(96, 70, 44),
                       rgb(140, 70, 40),
                       rgb(104, 110, 96),
                       rgb(84, 96, 70),
                       false,
                       false};
    // The third jungle texture is a second, darker soil instead of stones, and its rock gets green
    // growth over 0.45 of the noise range.
    writeTheme(
        out, jungle,
        [&](int k) -> Image {
            switch (k) {
                case 1:
                    return palmTree(jungle, 72, 112);
                case 2:
                    return leafyTree(jungle, 88, 104, 22);
                case 3:
                    return fern(jungle);
                case 4:
                    return bamboo(jungle);
                case 5:
                    return bush(jungle, 56, 36, 25, false);
                case 6:
                    return boulder(jungle, 48, 32, 26);
                case 7:
                    return sandbags(jungle);
                case 8:
                    return barbedWire(jungle);
                case 9:
                    return hut(jungle);
                case 10:
                    return planeWreck(jungle);
                case 11:
                    return crates(jungle);
                case 12:
                    return signPost(jungle);
                case 13:
                    return stump(jungle);
                case 14:
                    return flowers(jungle, rgb(236, 120, 200));
                default:
                    return barrels(jungle);
            }
        },
        soilTexture(rgb(120, 56, 34), rgb(172, 92, 52), rgb(120, 110, 90), 180, 201),
        rockTexture(rgb(80, 84, 74), rgb(146, 150, 136), rgb(70, 120, 50), 0.45f, 202),
        soilTexture(rgb(70, 52, 36), rgb(104, 80, 54), rgb(60, 90, 50), 90, 203));

    const Theme snow{"Graphics/snow",
                     300,
                     rgb(60, 110, 80),
                     rgb(34, 72, 56),
                     rgb(90, 72, 56),
                     rgb(220, 228, 238),
                     rgb(128, 136, 148),
                     rgb(96, 104, 100),
                     true,
                     false};
    // Snow uses pine, dead and tank-trap overlays that snowCap will frost, and its two rock
    // textures carry pale growth at 0.35 and 0.1.
    writeTheme(
        out, snow,
        [&](int k) -> Image {
            switch (k) {
                case 1:
                    return pineTree(snow, 56, 112);
                case 2:
                    return pineTree(snow, 40, 80);
                case 3:
                    return deadTree(snow, 72, 96, 33);
                case 4:
                    return bush(snow, 48, 28, 34, false);
                case 5:
                    return boulder(snow, 56, 36, 35);
                case 6:
                    return sandbags(snow);
                case 7:
                    return barbedWire(snow);
                case 8:
                    return ruinWall(snow, 38);
                case 9:
                    return tankWreck(snow);
                case 10:
                    return crates(snow);
                case 11:
                    return signPost(snow);
                case 12:
                    return fence(snow);
                case 13:
                    return tankTrap(snow);
                case 14:
                    return stump(snow);
                default:
                    return barrels(snow);
            }
        },
        soilTexture(rgb(206, 216, 230), rgb(242, 246, 252), rgb(170, 182, 200), 120, 301),
        rockTexture(rgb(96, 104, 118), rgb(170, 178, 192), rgb(230, 236, 246), 0.35f, 302),
        rockTexture(rgb(150, 190, 220), rgb(214, 234, 248), rgb(240, 248, 255), 0.1f, 303));

    const Theme waste{"Graphics/wasteland",
                      400,
                      rgb(168, 150, 90),
                      rgb(120, 104, 62),
                      rgb(70, 56, 44),
                      rgb(104, 92, 78),
                      rgb(116, 106, 96),
                      rgb(90, 86, 80),
                      false,
                      true};
    // Wasteland's third texture uses 7 by 9 cells with 0.35 jitter, giving irregular rubble.
    writeTheme(
        out, waste,
        [&](int k) -> Image {
            switch (k) {
                case 1:
                    return deadTree(waste, 80, 104, 41);
                case 2:
                    return deadTree(waste, 56, 72, 42);
                case 3:
                    return bush(waste, 48, 28, 43, true);
                case 4:
                    return boulder(waste, 56, 36, 44);
                case 5:
                    return sandbags(waste);
                case 6:
                    return barbedWire(waste);
                case 7:
                    return ruinWall(waste, 47);
                case 8:
                    return tankWreck(waste);
                case 9:
                    return tankTrap(waste);
                case 10:
                    return crates(waste);
                case 11:
                    return signPost(waste);
                case 12:
                    return stump(waste);
                case 13:
                    return bones(waste);
                case 14:
                    return boulder(waste, 32, 20, 54);
                default:
                    return barrels(waste);
            }
        },
        soilTexture(rgb(82, 70, 58), rgb(128, 112, 92), rgb(50, 44, 40), 300, 401),
        rockTexture(rgb(70, 64, 60), rgb(134, 124, 114), rgb(40, 36, 34), 0.2f, 402),
        stoneTexture(rgb(128, 124, 118), rgb(84, 78, 72), 7, 9, 0.35f, 403));

    // An old town of brick and plaster: cobbles over earth, brick for the houses.
    const Theme town{"Graphics/town",
                     500,
                     rgb(84, 140, 60),
                     rgb(54, 96, 42),
                     rgb(92, 66, 44),
                     rgb(120, 112, 100),
                     rgb(150, 144, 136),
                     rgb(80, 84, 90),
                     false,
                     false};
    // Town uses jittered 8 by 8 cobbles as texture0, earth as texture1, and 6 by 16 unjittered
    // cells as brick for texture2.
    writeTheme(
        out, town,
        [&](int k) -> Image {
            switch (k) {
                case 1:
                    return townHouse(town, 56, 3, rgb(214, 196, 160), 51);
                case 2:
                    return townHouse(town, 72, 2, rgb(178, 110, 86), 52);
                case 3:
                    return churchTower(town);
                case 4:
                    return townHouse(town, 48, 4, rgb(196, 200, 184), 54);
                case 5:
                    return lampPost(town);
                case 6:
                    return barbedWire(town);
                case 7:
                    return ruinWall(town, 57);
                case 8:
                    return cart(town);
                case 9:
                    return crates(town);
                case 10:
                    return barrels(town);
                case 11:
                    return fence(town);
                case 12:
                    return sandbags(town);
                case 13:
                    return leafyTree(town, 56, 80, 63);
                case 14:
                    return flowers(town, rgb(230, 90, 120));
                default:
                    return signPost(town);
            }
        },
        stoneTexture(rgb(128, 124, 120), rgb(74, 70, 66), 8, 8, 0.2f, 501),
        soilTexture(rgb(84, 72, 60), rgb(124, 108, 88), rgb(150, 146, 140), 220, 503),
        stoneTexture(rgb(176, 104, 78), rgb(196, 186, 170), 6, 16, 0.0f, 502));
}

}  // namespace contentgen
