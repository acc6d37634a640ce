// The desktop icons: the game (a helmet before a hill with a flag), the editor (the same hill as
// the editor shows it, triangles with vertex markers) and the settings dialog (a helmet before a
// cog). Each is drawn from one design on a 32-unit grid at every size, so small sizes stay sharp,
// with the dark outline of the game's figures.
#include <cmath>
#include <string>

#include "Art.h"

namespace contentgen {
namespace {

constexpr Colour kInk = rgb(30, 28, 26);
constexpr Colour kOlive = rgb(112, 118, 62);
constexpr Colour kOliveLight = rgb(138, 144, 82);
constexpr Colour kOliveDark = rgb(82, 88, 44);
constexpr Colour kGrass = rgb(96, 132, 56);
constexpr Colour kEarth = rgb(124, 98, 64);
constexpr Colour kPole = rgb(176, 170, 156);
constexpr Colour kFlag = rgb(196, 44, 32);
constexpr Colour kSteel = rgb(128, 132, 138);
constexpr Colour kSteelDark = rgb(88, 92, 98);

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Drawing in design units (0..32) on an image of any size.
struct Pen {
    Image& img;
    float s;

    void polygon(std::vector<float> xy, Colour c) const {
        for (float& v : xy)
            v *= s;
        img.polygon(xy, c);
    }
    void ellipse(float x, float y, float rx, float ry, Colour c) const {
        img.ellipse(x * s, y * s, rx * s, ry * s, c);
    }
    void capsule(float x0, float y0, float x1, float y1, float r, Colour c) const {
        img.capsule(x0 * s, y0 * s, x1 * s, y1 * s, std::max(r * s, 0.5f), c);
    }
    void rect(float x, float y, float w, float h, Colour c) const {
        img.fillRect(int(std::lround(x * s)), int(std::lround(y * s)), std::max(1, int(std::lround(w * s))),
                     std::max(1, int(std::lround(h * s))), c);
    }
    // The figures' outline, thicker on the large sizes so it reads the same.
    void outline() const {
        for (int k = 0; k < std::max(1, img.width / 48); ++k)
            img.outline(kInk);
    }
};

// Outlines `layer` and lays it over `base`, so a figure in front keeps its own outline.
void over(Image& base, Image layer) {
    Pen{layer, 1.0f}.outline();
    base.paste(layer, 0, 0);
}

// The allied dish helmet, its brim resting on y = by, on a layer of its own.
Image helmet(int size, float cx, float by, float w) {
    Image img(size, size);
    const Pen pen{img, float(size) / 32.0f};
    // The dome: the upper half of an ellipse, cut flat at the brim.
    Image dome(size, size);
    dome.ellipse(cx * pen.s, by * pen.s, w * 0.36f * pen.s, w * 0.36f * pen.s, kOlive);
    for (int y = 0; y < dome.height; ++y)
        for (int x = 0; x < dome.width; ++x)
            if (alpha(dome.at(x, y)) != 0 && float(y) + 0.5f <= by * pen.s)
                pen.img.set(x, y, dome.at(x, y));
    pen.ellipse(cx - w * 0.12f, by - w * 0.22f, w * 0.08f, w * 0.06f, kOliveLight);
    pen.capsule(cx - w * 0.5f, by + 0.4f, cx + w * 0.5f, by + 0.4f, w * 0.05f, kOliveDark);
    return img;
}

Image gameIcon(int size) {
    Image img(size, size);
    const Pen pen{img, float(size) / 32.0f};
    pen.polygon({1, 31, 1, 22, 9, 17.5f, 17, 20, 31, 14, 31, 31}, kEarth);
    pen.polygon({1, 24, 1, 22, 9, 17.5f, 17, 20, 31, 14, 31, 17, 17, 23, 9, 20.5f}, kGrass);
    pen.capsule(23, 17, 23, 2.5f, 0.7f, kPole);
    pen.polygon({23.6f, 2.5f, 31, 5.5f, 23.6f, 9}, kFlag);
    pen.outline();
    over(img, helmet(size, 11, 26, 19));
    return img;
}

Image editorIcon(int size) {
    Image img(size, size);
    const Pen pen{img, float(size) / 32.0f};
    // Three terrain triangles with their edges, as the editor draws a map.
    const float v[][2] = {{2, 29}, {7, 13}, {16, 20}, {24, 8}, {30, 29}};
    pen.polygon({v[0][0], v[0][1], v[1][0], v[1][1], v[2][0], v[2][1]}, kGrass);
    pen.polygon({v[0][0], v[0][1], v[2][0], v[2][1], v[4][0], v[4][1]}, kEarth);
    pen.polygon({v[2][0], v[2][1], v[3][0], v[3][1], v[4][0], v[4][1]}, rgb(110, 150, 64));
    const int edges[][2] = {{0, 1}, {1, 2}, {0, 2}, {2, 3}, {3, 4}, {2, 4}, {0, 4}};
    for (const auto& e : edges)
        pen.capsule(v[e[0]][0], v[e[0]][1], v[e[1]][0], v[e[1]][1], 0.45f, kInk);
    pen.outline();
    // The vertex markers: white squares with a grey rim.
    for (const auto& p : v) {
        pen.rect(p[0] - 2, p[1] - 2, 4, 4, rgb(150, 150, 150));
        pen.rect(p[0] - 1.2f, p[1] - 1.2f, 2.4f, 2.4f, rgb(250, 250, 250));
    }
    return img;
}

Image configIcon(int size) {
    Image img(size, size);
    const float s = float(size) / 32.0f;
    // A cog of eight teeth around a hole.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / s - 16.0f, w = (float(y) + 0.5f) / s - 12.0f;
            const float r = std::sqrt(u * u + w * w);
            const float outer = std::cos(8.0f * std::atan2(w, u)) > 0.0f ? 11.5f : 9.0f;
            if (r <= outer && r >= 3.5f)
                img.set(x, y, r < 6.5f ? kSteelDark : kSteel);
        }
    Pen{img, s}.outline();
    over(img, helmet(size, 16, 27.5f, 28));
    return img;
}

}  // namespace

void writeIcons(Output& out) {
    const struct {
        const char* name;
        Image (*draw)(int);
    } icons[] = {{"velmora", gameIcon}, {"velmora-editor", editorIcon}, {"velmora-config", configIcon}};
    for (const auto& icon : icons)
        for (int size : kSizes) {
            const Image img = icon.draw(size);
            const std::string n = std::to_string(size);
            out.png("icons/hicolor/" + n + "x" + n + "/apps/" + icon.name + ".png", img);
            if (size == 64 || size == 16)
                out.preview("icons/" + std::string(icon.name) + "-" + n, img);
            // The window icon, in a format the programs' own image reader takes (it reads the
            // game's BMP and TGA files and nothing else).
            if (size == 64)
                out.tga("icons/" + std::string(icon.name) + ".tga", img);
        }
}

}  // namespace contentgen
