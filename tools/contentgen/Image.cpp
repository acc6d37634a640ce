/*
 * Implements the drawing canvas declared in Image.h. Colour helpers scale or mix channels with
 * rounding and clamping. The shape fillers test pixel centres and write through set(), so any
 * pixel outside the image is dropped. An outline pass and paste() let figures be built in layers.
 * The 24-bit BMP and 32-bit TGA writers assemble the whole file in memory before one write. A
 * seeded value noise repeats with a chosen period, so textures can tile. Shapes overwrite rather
 * than blend, so draw order decides what lies on top; only blend() mixes colours.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Rng.h"

namespace contentgen {

// Each colour channel is multiplied, rounded and clamped into 0..255, and alpha is kept. Example:
// red 200 with f = 1.5 gives 300, which is clamped to 255.
Colour shade(Colour c, float f) {
    auto ch = [f](int v) { return std::clamp(int(std::lround(float(v) * f)), 0, 255); };
    return argb(alpha(c), ch(red(c)), ch(green(c)), ch(blue(c)));
}

// Interpolates all four channels separately, alpha included, with rounding and clamping. Example:
// 100 and 200 at t = 0.25 give 125.
Colour mix(Colour a, Colour b, float t) {
    auto ch = [t](int x, int y) {
        return std::clamp(int(std::lround(float(x) + (float(y) - float(x)) * t)), 0, 255);
    };
    return argb(ch(alpha(a), alpha(b)), ch(red(a), red(b)), ch(green(a), green(b)), ch(blue(a), blue(b)));
}

Image::Image(int w, int h, Colour fill)
    : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill) {}

// Calls outside the image do nothing. An empty pixel (alpha 0) takes c unchanged, alpha and all.
// Any other pixel gets c's colour mixed in by c's alpha and ends up opaque.
void Image::blend(int x, int y, Colour c) {
    if (!inside(x, y)) {
        return;
    }
    Colour& d = at(x, y);
    const float a = float(alpha(c)) / 255.0f;
    if (alpha(d) == 0) {
        d = c;
        return;
    }
    // c is made opaque before mixing so the mixed alpha is 255; c's own alpha only sets the
    // weight.
    d = mix(d, c | 0xFF000000u, a) | 0xFF000000u;
}

// Clipping happens per pixel in set(), so a rectangle partly or wholly off the image is fine; zero
// or negative w or h draws nothing.
void Image::fillRect(int x, int y, int w, int h, Colour c) {
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            set(i, j, c);
        }
    }
}

void Image::disc(float cx, float cy, float r, Colour c) {
    ellipse(cx, cy, r, r, c);
}

// Scans the bounding box widened to whole pixels and fills every pixel whose centre passes the
// normalised ellipse test. Example: cx = 4, rx = 1 scans columns 3..5. Centres 3.5 and 4.5 give
// |dx| = 0.5 and are filled; centre 5.5 gives dx = 1.5 and is not.
void Image::ellipse(float cx, float cy, float rx, float ry, Colour c) {
    const int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
    const int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            const float dx = (float(i) + 0.5f - cx) / rx, dy = (float(j) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) {
                set(i, j, c);
            }
        }
    }
}

// Projects each pixel centre in the padded box onto the segment, clamps the projection to the
// segment's ends and fills the pixel when the distance left is at most r; the clamping gives the
// round caps.
void Image::capsule(float x0, float y0, float x1, float y1, float r, Colour c) {
    const int ia = int(std::floor(std::min(x0, x1) - r)), ib = int(std::ceil(std::max(x0, x1) + r));
    const int ja = int(std::floor(std::min(y0, y1) - r)), jb = int(std::ceil(std::max(y0, y1) + r));
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int j = ja; j <= jb; ++j) {
        for (int i = ia; i <= ib; ++i) {
            const float px = float(i) + 0.5f - x0, py = float(j) + 0.5f - y0;
            // A zero-length segment leaves t at 0, so the shape becomes a disc of radius r around
            // (x0, y0).
            float t = len2 > 0 ? (px * dx + py * dy) / len2 : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey <= r * r) {
                set(i, j, c);
            }
        }
    }
}

// Scanline fill with the even-odd rule: for each pixel row it finds where the row's centre line
// crosses the edges, sorts those x values and fills between pairs. Fewer than three points draw
// nothing, and a trailing odd coordinate is ignored.
void Image::polygon(const std::vector<float>& xy, Colour c) {
    const std::size_t n = xy.size() / 2;
    if (n < 3) {
        return;
    }
    float ymin = xy[1], ymax = xy[1];
    for (std::size_t k = 0; k < n; ++k) {
        ymin = std::min(ymin, xy[2 * k + 1]);
        ymax = std::max(ymax, xy[2 * k + 1]);
    }
    for (int j = int(std::floor(ymin)); j <= int(std::ceil(ymax)); ++j) {
        const float py = float(j) + 0.5f;
        std::vector<float> xs;
        for (std::size_t k = 0; k < n; ++k) {
            const float ax = xy[2 * k], ay = xy[2 * k + 1];
            const float bx = xy[2 * ((k + 1) % n)], by = xy[2 * ((k + 1) % n) + 1];
            // The half-open test counts a vertex lying exactly on the scan line once and skips
            // horizontal edges, so the crossings come in pairs.
            if ((ay <= py && by > py) || (by <= py && ay > py)) {
                xs.push_back(ax + (py - ay) / (by - ay) * (bx - ax));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Fills the pixels whose centre lies between the two crossings. Example: crossings at
            // 2.3 and 5.6 start at ceil(1.8) = 2 and stop after 5, because 5.5 <= 5.6 but 6.5 is
            // not.
            for (int i = int(std::ceil(xs[k] - 0.5f)); float(i) + 0.5f <= xs[k + 1]; ++i) {
                set(i, j, c);
            }
        }
    }
}

// Integer Bresenham line that includes both end points; dy is kept negative so one error term
// serves all eight directions.
void Image::line(int x0, int y0, int x1, int y1, Colour c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1) {
            break;
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Collects the ring first and paints it afterwards, so new ring pixels do not count as drawn in
// the same pass. Each further call grows the ring by one pixel.
void Image::outline(Colour c) {
    std::vector<std::size_t> ring;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (alpha(at(x, y)) != 0) {
                continue;
            }
            const bool touches = (inside(x - 1, y) && alpha(at(x - 1, y)) != 0) ||
                                 (inside(x + 1, y) && alpha(at(x + 1, y)) != 0) ||
                                 (inside(x, y - 1) && alpha(at(x, y - 1)) != 0) ||
                                 (inside(x, y + 1) && alpha(at(x, y + 1)) != 0);
            if (touches) {
                ring.push_back(std::size_t(y) * std::size_t(width) + std::size_t(x));
            }
        }
    }
    for (std::size_t k : ring) {
        pixels[k] = c;
    }
}

// Drawn source pixels replace the target pixel without blending and are clipped by set(); empty
// source pixels leave the target as it was.
void Image::paste(const Image& src, int x, int y) {
    for (int j = 0; j < src.height; ++j) {
        for (int i = 0; i < src.width; ++i) {
            if (alpha(src.at(i, j)) != 0) {
                set(x + i, y + j, src.at(i, j));
            }
        }
    }
}

// Flips left to right, with rows kept in place.
Image Image::mirrored() const {
    Image out(width, height);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            out.at(width - 1 - i, j) = at(i, j);
        }
    }
    return out;
}

namespace {

// Little-endian, as both the BMP and TGA headers need.
void put16(std::vector<unsigned char>& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v & 255));
    b.push_back(static_cast<unsigned char>((v >> 8) & 255));
}
void put32(std::vector<unsigned char>& b, unsigned v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Returns false if the file cannot be opened, if fewer bytes are written than asked, or if closing
// fails; close is checked because buffered data may only be flushed then.
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool writeBmp24(const std::string& path, const Image& img, Colour background) {
    // BMP rows are padded to a multiple of four bytes. Example: width 5 needs 15 bytes, rounded up
    // to 16.
    const unsigned rowBytes = (unsigned(img.width) * 3u + 3u) & ~3u;
    const unsigned dataSize = rowBytes * unsigned(img.height);
    std::vector<unsigned char> b;
    b.reserve(54 + dataSize);
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + dataSize);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, unsigned(img.width));
    put32(b, unsigned(img.height));  // positive: rows bottom-up
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);  // no compression
    put32(b, dataSize);
    put32(b, 2835);  // 72 dpi
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    // Rows are written bottom first, each pixel as blue, green, red. Empty pixels take the
    // background colour because the format has no alpha.
    for (int y = img.height - 1; y >= 0; --y) {
        unsigned written = 0;
        for (int x = 0; x < img.width; ++x) {
            const Colour c = alpha(img.at(x, y)) == 0 ? background : img.at(x, y);
            b.push_back(static_cast<unsigned char>(blue(c)));
            b.push_back(static_cast<unsigned char>(green(c)));
            b.push_back(static_cast<unsigned char>(red(c)));
            written += 3;
        }
        for (; written < rowBytes; ++written) {
            b.push_back(0);
        }
    }
    return writeFile(path, b);
}

// The 18-byte header holds id length, colour map type, image type, five colour-map bytes, origin x
// and y, width, height, bits per pixel and the descriptor.
bool writeTga32(const std::string& path, const Image& img) {
    std::vector<unsigned char> b;
    b.push_back(0);  // no image id
    b.push_back(0);  // no colour map
    b.push_back(2);  // uncompressed true-colour
    for (int k = 0; k < 5; ++k) {
        b.push_back(0);
    }
    put16(b, 0);
    put16(b, 0);
    put16(b, unsigned(img.width));
    put16(b, unsigned(img.height));
    b.push_back(32);
    b.push_back(8);  // 8 alpha bits, origin bottom-left
    // Pixels go out bottom row first in blue, green, red, alpha order, matching the bottom-left
    // origin set in the descriptor.
    for (int y = img.height - 1; y >= 0; --y) {
        for (int x = 0; x < img.width; ++x) {
            const Colour c = img.at(x, y);
            b.push_back(static_cast<unsigned char>(blue(c)));
            b.push_back(static_cast<unsigned char>(green(c)));
            b.push_back(static_cast<unsigned char>(red(c)));
            b.push_back(static_cast<unsigned char>(alpha(c)));
        }
    }
    return writeFile(path, b);
}

// Hashes the seed, the wrapped cell coordinates and the period into an Rng seed and takes one
// uniform draw. Equal inputs seed equal generators, and cells a period apart wrap to the same
// coordinates, which is what makes the noise tile.
float TileNoise::lattice(int x, int y, int period) const {
    // Wraps into 0..period-1 even for negative input; C++ % keeps the sign, so -1 % 4 is -1, and
    // adding 4 gives 3.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    std::uint64_t h = seed_ ^ (std::uint64_t(unsigned(x)) * 0x9E3779B97F4A7C15ull) ^
                      (std::uint64_t(unsigned(y)) * 0xC2B2AE3D27D4EB4Full) ^
                      (std::uint64_t(unsigned(period)) << 48);
    Rng r(h);
    return r.uniform();
}

// Value noise: bilinear blend of the four surrounding lattice values, weighted by the smoothstep
// 3t² - 2t³, whose zero slope at cell edges avoids visible creases. Example: t = 0.25 becomes
// 0.15625.
float TileNoise::at(float x, float y, int period) const {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = lattice(ix, iy, period), b = lattice(ix + 1, iy, period);
    const float c = lattice(ix, iy + 1, period), d = lattice(ix + 1, iy + 1, period);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Sums octaves, halving the amplitude and doubling the period each time. Sampling at u * period
// makes u and v in 0..1 cover each octave's tile exactly once. Dividing by the total amplitude
// keeps the result in one octave's range. Example: three octaves weigh 1, 0.5 and 0.25 and are
// divided by 1.75.
float TileNoise::fractal(float u, float v, int cells, int octaves) const {
    float sum = 0, amp = 1, total = 0;
    int period = cells;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * at(u * float(period), v * float(period), period);
        total += amp;
        amp *= 0.5f;
        period *= 2;
    }
    return sum / total;
}

}  // namespace contentgen
