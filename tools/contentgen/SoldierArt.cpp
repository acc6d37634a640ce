// Soldier pixel art. Every image is drawn facing right; the game mirrors it for the left.
//
// The body images are 32 x 32 with the feet on row 30 and x = 16 at the soldier's point,
// which is where the game places them (half the width across, the height minus 2 down).
// The head, the rifle and the muzzle flash are separate images that the game rotates
// about their centres, so they are drawn around the centre of their own canvases.
#include <cmath>
#include <string>
#include <vector>

#include "Art.h"

namespace contentgen {
namespace {

enum class HelmetStyle { Dish, Scuttle };

struct Side {
    Colour uniform, uniformDark, uniformLight, helmet, helmetDark, webbing, boots;
    Colour wood, metal;
    HelmetStyle helmetStyle;
};

constexpr Colour kSkin = rgb(226, 182, 142);
constexpr Colour kSkinShade = rgb(190, 146, 110);
constexpr Colour kOutline = rgb(26, 24, 20);

const Side kAllied{rgb(112, 118, 62), rgb(82, 88, 44),   rgb(138, 144, 82), rgb(92, 102, 54),
                   rgb(66, 74, 38),   rgb(134, 124, 82), rgb(92, 64, 40),   rgb(132, 86, 46),
                   rgb(78, 80, 84),   HelmetStyle::Dish};
const Side kAxis{rgb(104, 112, 122), rgb(72, 78, 88),     rgb(132, 140, 150), rgb(86, 92, 100),
                 rgb(60, 64, 72),    rgb(58, 52, 46),     rgb(48, 42, 38),    rgb(112, 78, 50),
                 rgb(70, 72, 76),    HelmetStyle::Scuttle};

struct P {
    float x, y;
};
P lerp(P a, P b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Knee of a two-bone leg with bones of length `bone`, bending toward the front (+x).
P knee(P hip, P foot, float bone) {
    const float dx = foot.x - hip.x, dy = foot.y - hip.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float half = d / 2;
    const float h = half < bone ? std::sqrt(bone * bone - half * half) : 0.0f;
    P mid{(hip.x + foot.x) / 2, (hip.y + foot.y) / 2};
    float px = -dy / d, py = dx / d;
    if (px < 0) {
        px = -px;
        py = -py;
    }
    return {mid.x + px * h, mid.y + py * h};
}

struct Figure {
    P footB, kneeB, hip, kneeF, footF, neck;
    bool head = false;  // face drawn here (otherwise the separate head image is used)
    P headC{};
    bool helmet = true;
    P helmetC{};
    bool arms = false;
    P elbowB{}, handB{}, elbowF{}, handF{};
    bool pack = true;
};

// Ground figures are posed with the feet at y = 29.5; this lifts the body so that, outline
// included, nothing reaches below row 29, the last row above the game's ground line. The
// helmet stays where the separately drawn head will be unless `headToo`.
Figure grounded(Figure f, bool headToo) {
    constexpr float kLift = 1.5f;
    for (P* p : {&f.footB, &f.kneeB, &f.hip, &f.kneeF, &f.footF, &f.neck, &f.elbowB, &f.handB, &f.elbowF,
                 &f.handF}) {
        p->y -= kLift;
    }
    if (headToo) {
        f.headC.y -= kLift;
        f.helmetC.y -= kLift;
    }
    return f;
}

void drawHelmet(Image& img, P c, const Side& s) {
    if (s.helmetStyle == HelmetStyle::Dish) {
        // Shallow dome on a wide flat brim.
        img.ellipse(c.x, c.y - 1.0f, 3.3f, 2.6f, s.helmet);
        img.fillRect(int(std::floor(c.x - 4.5f)), int(std::floor(c.y - 0.5f)), 9, 1, s.helmetDark);
        img.fillRect(int(std::floor(c.x - 2.0f)), int(std::floor(c.y - 3.2f)), 3, 1, shade(s.helmet, 1.25f));
    } else {
        // Tall crown with a visor at the front and a flared skirt down the back and sides.
        img.ellipse(c.x, c.y - 1.2f, 3.1f, 3.0f, s.helmet);
        img.polygon(
            {c.x - 3.6f, c.y - 1.0f, c.x - 1.0f, c.y - 1.0f, c.x - 1.0f, c.y + 1.6f, c.x - 4.4f, c.y + 2.2f},
            s.helmetDark);
        img.fillRect(int(std::floor(c.x)), int(std::floor(c.y - 0.5f)), 4, 1, s.helmetDark);
        img.fillRect(int(std::floor(c.x - 1.5f)), int(std::floor(c.y - 3.6f)), 3, 1, shade(s.helmet, 1.25f));
    }
}

void drawFace(Image& img, P c, float r) {
    img.disc(c.x, c.y, r, kSkin);
    img.set(int(std::floor(c.x + r * 0.55f)), int(std::floor(c.y - 0.3f)), kOutline);
    img.set(int(std::floor(c.x - r * 0.4f)), int(std::floor(c.y + r * 0.5f)), kSkinShade);
}

void drawFigure(Image& img, const Figure& f, const Side& s) {
    // Back limbs first, darker, so the figure has depth.
    img.capsule(f.hip.x, f.hip.y, f.kneeB.x, f.kneeB.y, 1.45f, s.uniformDark);
    img.capsule(f.kneeB.x, f.kneeB.y, f.footB.x, f.footB.y, 1.25f, s.uniformDark);
    img.capsule(f.footB.x - 0.3f, f.footB.y - 0.6f, f.footB.x + 1.4f, f.footB.y - 0.6f, 0.9f, s.boots);
    if (f.arms) {
        img.capsule(f.neck.x, f.neck.y + 0.8f, f.elbowB.x, f.elbowB.y, 1.0f, s.uniformDark);
        img.capsule(f.elbowB.x, f.elbowB.y, f.handB.x, f.handB.y, 0.9f, s.uniformDark);
        img.disc(f.handB.x, f.handB.y, 0.9f, kSkinShade);
    }
    if (f.pack) {
        const P mid = lerp(f.neck, f.hip, 0.35f);
        const float dx = f.hip.x - f.neck.x, dy = f.hip.y - f.neck.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Pack sits on the back: the side facing away from the front (-x when upright).
        float bx = -dy / d, by = dx / d;
        if (bx > 0) {
            bx = -bx;
            by = -by;
        }
        img.ellipse(mid.x + bx * 2.2f, mid.y + by * 2.2f, 1.7f, 2.2f, s.webbing);
    }
    img.capsule(f.neck.x, f.neck.y, f.hip.x, f.hip.y, 2.0f, s.uniform);
    // Belt.
    const P belt = lerp(f.neck, f.hip, 0.78f);
    img.capsule(belt.x - 0.4f, belt.y, belt.x + 0.4f, belt.y, 1.6f, s.webbing);
    img.capsule(f.hip.x, f.hip.y, f.kneeF.x, f.kneeF.y, 1.45f, s.uniform);
    img.capsule(f.kneeF.x, f.kneeF.y, f.footF.x, f.footF.y, 1.25f, s.uniform);
    img.capsule(f.footF.x - 0.3f, f.footF.y - 0.6f, f.footF.x + 1.5f, f.footF.y - 0.6f, 0.9f, s.boots);
    if (f.arms) {
        img.capsule(f.neck.x, f.neck.y + 0.8f, f.elbowF.x, f.elbowF.y, 1.05f, s.uniformLight);
        img.capsule(f.elbowF.x, f.elbowF.y, f.handF.x, f.handF.y, 0.95f, s.uniformLight);
        img.disc(f.handF.x, f.handF.y, 0.95f, kSkin);
    }
    if (f.head) {
        drawFace(img, f.headC, 2.6f);
    }
    if (f.helmet) {
        drawHelmet(img, f.helmetC, s);
    }
    img.outline(kOutline);
}

// The walk cycle. The game bobs the separate head by these offsets per frame.
constexpr int kBobX[7] = {0, 1, 2, 1, 1, 0, 0};
constexpr int kBobY[7] = {0, 1, 0, 0, -1, -2, 0};

Image walkFrame(int f, const Side& s) {
    Image img(32, 32);
    const float ox = float(kBobX[f]), oy = float(kBobY[f]);
    const float phase = float(f) / 7.0f * 6.2831853f;
    Figure fig;
    fig.hip = {15.0f + ox * 0.5f, 19.0f + oy * 0.5f};
    fig.neck = {15.5f + ox, 11.6f + oy};
    auto foot = [&](float ph) {
        const float lift = std::max(0.0f, std::cos(ph)) * 1.8f;
        return P{15.5f + 4.6f * std::sin(ph), 29.5f - lift};
    };
    fig.footF = foot(phase);
    fig.footB = foot(phase + 3.1415927f);
    fig.kneeF = knee(fig.hip, fig.footF, 5.6f);
    fig.kneeB = knee(fig.hip, fig.footB, 5.6f);
    // Head image centre lands at x + ox facing right and x - ox + 2 mirrored; split the difference.
    fig.helmetC = {15.0f + ox, 8.0f + oy};
    drawFigure(img, grounded(fig, false), s);
    return img;
}

// Kneeling aim (index 8) and the squat on the way down to it (index 7); the head sits 16 px up.
Image kneelFrame(bool settled, const Side& s) {
    Image img(32, 32);
    Figure fig;
    fig.helmetC = {15.5f, 14.0f};
    fig.neck = {15.3f, 17.4f};
    if (settled) {
        fig.hip = {13.8f, 23.2f};
        fig.kneeB = {12.0f, 28.6f};
        fig.footB = {7.5f, 29.4f};
        fig.kneeF = {19.2f, 23.6f};
        fig.footF = {19.0f, 29.5f};
    } else {
        fig.hip = {14.5f, 22.6f};
        fig.footB = {12.5f, 29.5f};
        fig.footF = {18.5f, 29.5f};
        fig.kneeB = knee(fig.hip, fig.footB, 4.3f);
        fig.kneeF = knee(fig.hip, fig.footF, 4.6f);
    }
    drawFigure(img, grounded(fig, false), s);
    return img;
}

// Rifle with both arms, rotated by the game about the shoulder at the image centre.
Image rifleImage(const Side& s, bool longBarrel) {
    Image img(32, 10);
    const float cy = 5.0f;
    // Stock against the cheek, receiver, barrel pointing right.
    img.polygon({11.0f, cy - 0.2f, 17.0f, cy - 0.8f, 17.0f, cy + 0.9f, 11.0f, cy + 2.2f}, s.wood);
    img.fillRect(17, int(cy) - 1, 6, 2, s.metal);
    img.fillRect(19, int(cy), 7, 1, s.wood);
    img.fillRect(23, int(cy) - 1, longBarrel ? 8 : 7, 1, shade(s.metal, 1.1f));
    if (longBarrel) {
        img.set(21, int(cy) - 2, s.metal);  // bolt handle
    } else {
        img.fillRect(20, int(cy) + 1, 2, 2, s.metal);  // magazine
    }
    // Arms: trigger hand and supporting hand.
    img.capsule(15.5f, cy + 0.5f, 16.8f, cy + 3.2f, 1.0f, s.uniformDark);
    img.capsule(16.8f, cy + 3.2f, 18.8f, cy + 1.4f, 0.9f, s.uniformDark);
    img.disc(19.0f, cy + 1.3f, 0.9f, kSkinShade);
    img.capsule(15.8f, cy + 0.8f, 19.8f, cy + 3.6f, 1.05f, s.uniformLight);
    img.capsule(19.8f, cy + 3.6f, 23.4f, cy + 1.6f, 0.95f, s.uniformLight);
    img.disc(23.5f, cy + 1.3f, 0.95f, kSkin);
    img.outline(kOutline);
    return img;
}

Image headImage() {
    Image img(8, 8);
    drawFace(img, {4.0f, 4.0f}, 2.7f);
    img.outline(kOutline);
    return img;
}

Image proneHead(const Side& s) {
    Image img(10, 10);
    drawFace(img, {5.0f, 5.2f}, 2.6f);
    drawHelmet(img, {4.8f, 5.0f}, s);
    img.outline(kOutline);
    return img;
}

Image gunflare() {
    Image img(48, 10);
    // Centred on the shoulder like the rifle; the flash starts at the muzzle 14 px ahead.
    const float mx = 38.0f, cy = 4.5f;
    for (int j = 0; j < img.height; ++j) {
        for (int i = 0; i < img.width; ++i) {
            const float dx = float(i) + 0.5f - mx, dy = float(j) + 0.5f - cy;
            if (dx < -0.5f) {
                continue;
            }
            const float len = 9.5f;
            const float spread = 0.6f + dx * 0.28f;
            const float along = 1.0f - dx / len;
            const float across = 1.0f - std::abs(dy) / spread;
            float v = std::min(along, across);
            // Side petals of the muzzle brake.
            const float petal = 1.0f - std::hypot(dx - 2.0f, std::abs(dy) - 2.6f) / 1.6f;
            v = std::max(v, petal * 0.8f);
            if (v <= 0.05f) {
                continue;
            }
            const Colour hot = mix(rgb(200, 70, 10), rgb(255, 250, 220), std::min(1.0f, v * 1.4f));
            img.set(i, j, hot);
        }
    }
    return img;
}

Image healthImage(int pips) {
    Image img(11, 3);
    for (int k = 0; k < pips; ++k) {
        img.fillRect(k * 4, 0, 3, 3, rgb(250, 250, 250));
        img.set(k * 4 + 2, 2, rgb(200, 200, 200));
    }
    return img;
}

Image hangingImage(const Side& s) {
    Image img(20, 32);
    Figure fig;
    fig.hip = {10.0f, 20.0f};
    fig.neck = {10.0f, 12.8f};
    fig.footB = {9.0f, 29.5f};
    fig.footF = {11.6f, 29.0f};
    fig.kneeB = {9.2f, 24.8f};
    fig.kneeF = {11.3f, 24.6f};
    fig.arms = true;
    fig.elbowB = {6.8f, 9.0f};
    fig.handB = {7.0f, 4.5f};
    fig.elbowF = {13.2f, 9.0f};
    fig.handF = {13.0f, 4.5f};
    fig.head = true;
    fig.headC = {10.2f, 9.6f};
    fig.helmetC = {10.0f, 9.4f};
    drawFigure(img, fig, s);
    return img;
}

Image canopy() {
    Image img(48, 40);
    // Risers from the hem to the harness at the bottom centre.
    const Colour cord = rgb(205, 200, 185);
    for (float hx : {3.0f, 12.0f, 24.0f, 36.0f, 45.0f}) {
        img.capsule(hx, 13.0f, 24.0f, 39.2f, 0.35f, cord);
    }
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 48; ++i) {
            const float dx = (float(i) + 0.5f - 24.0f) / 22.5f, dy = (float(j) + 0.5f - 14.0f) / 12.5f;
            // Scalloped hem between the panel seams.
            const float seam = std::abs(std::sin((float(i) + 0.5f) / 48.0f * 3.1415927f * 6.0f));
            if (dx * dx + dy * dy > 1.0f || float(j) + 0.5f > 12.0f + 2.0f * seam) {
                continue;
            }
            const int panel = int((float(i) + 0.5f) / 8.0f);
            Colour c = panel % 2 == 0 ? rgb(236, 232, 214) : rgb(206, 198, 170);
            c = shade(c, 0.82f + 0.18f * (1.0f - std::abs(dx)) - 0.1f * dy);
            img.set(i, j, c);
        }
    }
    img.outline(rgb(110, 104, 88));
    return img;
}

struct Key4 {
    P footB, kneeB, hip, kneeF, footF, neck, head, handB, handF;
};

Key4 lerp4(const Key4& a, const Key4& b, float t) {
    return {lerp(a.footB, b.footB, t), lerp(a.kneeB, b.kneeB, t), lerp(a.hip, b.hip, t),
            lerp(a.kneeF, b.kneeF, t), lerp(a.footF, b.footF, t), lerp(a.neck, b.neck, t),
            lerp(a.head, b.head, t),   lerp(a.handB, b.handB, t), lerp(a.handF, b.handF, t)};
}

// The fall: the game draws these with the feet 11 px from the left edge and 30 px down.
Image fallFrame(int k, const Side& s) {
    static const Key4 keys[4] = {{{9, 29.5f},
                                  {10, 24.5f},
                                  {11, 19.5f},
                                  {12.5f, 24.5f},
                                  {13, 29.5f},
                                  {10, 12},
                                  {9.6f, 8.6f},
                                  {7, 16},
                                  {14, 13}},
                                 {{8, 29.5f},
                                  {12, 26},
                                  {11, 22},
                                  {14.5f, 26},
                                  {12.5f, 29.5f},
                                  {12.8f, 15},
                                  {13.6f, 11.8f},
                                  {15, 19},
                                  {11, 19}},
                                 {{6, 29.5f},
                                  {10.5f, 28.6f},
                                  {12, 24},
                                  {13.5f, 28.6f},
                                  {8, 29.5f},
                                  {18, 19.5f},
                                  {21, 17.8f},
                                  {20, 25},
                                  {22, 27}},
                                 {{4, 28.5f},
                                  {9, 28},
                                  {14, 27.6f},
                                  {9.5f, 28.6f},
                                  {4.5f, 29},
                                  {22, 27.5f},
                                  {25.6f, 27.2f},
                                  {24, 29.2f},
                                  {20, 29.5f}}};
    // Frames 0..3 buckle, 3..5 drop to the knees, 5..8 pitch forward.
    Key4 p;
    if (k <= 3) {
        p = lerp4(keys[0], keys[1], float(k) / 3.0f);
    } else if (k <= 5) {
        p = lerp4(keys[1], keys[2], float(k - 3) / 2.0f);
    } else {
        p = lerp4(keys[2], keys[3], float(k - 5) / 3.0f);
    }
    Image img(32, 32);
    Figure fig;
    fig.footB = p.footB;
    fig.kneeB = p.kneeB;
    fig.hip = p.hip;
    fig.kneeF = p.kneeF;
    fig.footF = p.footF;
    fig.neck = p.neck;
    fig.head = true;
    fig.headC = p.head;
    fig.helmetC = {p.head.x - 0.2f, p.head.y - 0.2f};
    fig.arms = true;
    fig.handB = p.handB;
    fig.handF = p.handF;
    fig.elbowB = lerp(p.neck, p.handB, 0.5f);
    fig.elbowB.y += 1.0f;
    fig.elbowF = lerp(p.neck, p.handF, 0.5f);
    fig.elbowF.y += 1.0f;
    drawFigure(img, grounded(fig, true), s);
    return img;
}

// Crouching: legs share the body canvas; the upper body is rotated by the game about
// the hip at its own centre.
Image duckLegs(const Side& s) {
    Image img(32, 32);
    Figure fig;
    fig.hip = {15.0f, 24.0f};
    fig.kneeB = {11.5f, 28.7f};
    fig.footB = {7.5f, 29.4f};
    fig.kneeF = {19.2f, 24.6f};
    fig.footF = {19.0f, 29.5f};
    fig.neck = {15.0f, 24.0f};
    fig.helmet = false;
    fig.pack = false;
    drawFigure(img, grounded(fig, false), s);
    return img;
}

Image duckBody(const Side& s) {
    Image img(20, 20);
    Figure fig;
    fig.hip = {10.0f, 10.0f};
    fig.neck = {10.6f, 5.6f};
    // Thighs hidden under the torso; the legs image shows them.
    fig.footB = fig.kneeB = fig.kneeF = fig.footF = fig.hip;
    fig.head = true;
    fig.headC = {11.6f, 2.9f};
    fig.helmetC = {11.4f, 2.8f};
    fig.arms = true;
    fig.elbowB = {11.5f, 8.2f};
    fig.handB = {13.4f, 7.2f};
    fig.elbowF = {12.2f, 8.6f};
    fig.handF = {14.2f, 5.6f};
    // Rifle held upright against the chest.
    img.capsule(14.0f, 0.8f, 13.2f, 11.5f, 0.55f, s.metal);
    img.capsule(13.4f, 7.5f, 13.1f, 11.8f, 0.9f, s.wood);
    drawFigure(img, fig, s);
    return img;
}

Image proneBody(const Side& s, bool halfway) {
    Image img(32, 12);
    Figure fig;
    fig.helmet = false;
    if (!halfway) {
        // Centred on the feet point; the body lies on the upper half and the head is separate.
        fig.footB = {4.5f, 4.8f};
        fig.kneeB = {9.5f, 4.8f};
        fig.footF = {5.5f, 3.8f};
        fig.kneeF = {10.5f, 3.6f};
        fig.hip = {14.0f, 3.8f};
        fig.neck = {23.0f, 3.6f};
    } else {
        // On the way down: knees still bent, head and rifle tucked in.
        fig.footB = {4.5f, 6.2f};
        fig.kneeB = {9.0f, 8.0f};
        fig.footF = {5.5f, 5.6f};
        fig.kneeF = {10.0f, 7.2f};
        fig.hip = {13.0f, 5.5f};
        fig.neck = {21.5f, 5.0f};
        fig.head = true;
        fig.headC = {25.0f, 5.0f};
        fig.helmet = true;
        fig.helmetC = {24.6f, 4.8f};
        img.capsule(18.0f, 7.6f, 29.5f, 7.0f, 0.55f, s.metal);
    }
    drawFigure(img, fig, s);
    return img;
}

// Artillery: the mortar carried over the shoulder, the kneeling crew figure and the tube
// that the game swings from lying backwards (0 degrees) to 120 degrees, muzzle up.
Image mortarCarried(const Side& s) {
    Image img(24, 12);
    img.disc(6.5f, 8.0f, 2.4f, shade(s.metal, 0.85f));  // base plate on the back
    img.capsule(3.0f, 2.5f, 16.5f, 7.0f, 1.2f, s.metal);
    img.capsule(2.6f, 2.3f, 3.6f, 2.7f, 1.5f, shade(s.metal, 1.2f));
    img.capsule(12.0f, 6.5f, 14.5f, 8.5f, 1.0f, s.uniformLight);
    img.disc(15.0f, 8.0f, 0.95f, kSkin);
    img.outline(kOutline);
    return img;
}

Image mortarDeployed(const Side& s) {
    Image img(32, 32);
    Figure fig;
    fig.hip = {11.5f, 23.5f};
    fig.kneeB = {8.5f, 28.7f};
    fig.footB = {4.0f, 29.4f};
    fig.kneeF = {15.8f, 24.8f};
    fig.footF = {15.5f, 29.5f};
    fig.neck = {15.2f, 17.8f};
    fig.helmetC = {17.0f, 15.0f};
    fig.arms = true;
    fig.elbowB = {16.0f, 21.5f};
    fig.handB = {18.0f, 20.0f};
    fig.elbowF = {17.5f, 20.5f};
    fig.handF = {19.5f, 18.5f};
    // Bipod and base plate stay on the ground in front of him.
    img.capsule(20.5f, 22.0f, 22.5f, 28.0f, 0.5f, s.metal);
    img.capsule(9.5f, 27.8f, 14.5f, 27.8f, 0.7f, shade(s.metal, 0.8f));
    drawFigure(img, grounded(fig, false), s);
    return img;
}

Image mortarTube(const Side& s) {
    Image img(16, 16);
    img.capsule(2.5f, 7.5f, 13.0f, 7.5f, 1.35f, s.metal);
    img.fillRect(1, 6, 2, 3, shade(s.metal, 1.25f));  // muzzle
    img.fillRect(13, 4, 2, 8, shade(s.metal, 0.8f));  // base plate
    img.outline(kOutline);
    return img;
}

// The images of one side, in the order of the game's soldier set (index 0..35).
using SoldierSet = std::vector<Image>;

SoldierSet writeSide(Output& out, const std::string& dir, const Side& s, bool allied) {
    SoldierSet set(36);
    auto put = [&](int index, const std::string& name, Image img) {
        out.bmp(dir + "/" + name, img, Key::Black);
        set[std::size_t(index)] = std::move(img);
    };
    for (int f = 0; f < 7; ++f) {
        put(f, "walk" + std::to_string(f) + ".bmp", walkFrame(f, s));
    }
    put(8, "crouch3.bmp", kneelFrame(true, s));
    put(9, "rifle.bmp", rifleImage(s, !allied));
    put(15, "drop3.bmp", hangingImage(s));
    for (int k = 0; k < 9; ++k) {
        put(18 + k, "fall" + std::to_string(k) + ".bmp", fallFrame(k, s));
    }
    put(27, "mortar.bmp", mortarCarried(s));
    put(28, "mortardeployed.bmp", mortarDeployed(s));
    put(29, "mortar2.bmp", mortarTube(s));
    put(31, "ducklegs.bmp", duckLegs(s));
    put(32, "duckbody.bmp", duckBody(s));
    put(33, "prone.bmp", proneBody(s, false));
    put(34, "pronehead.bmp", proneHead(s));
    put(35, "halfprone.bmp", proneBody(s, true));
    return set;
}

// Nearest-pixel copy of `src` centred on (cx, cy), mirrored first, then rotated clockwise by
// `degrees`, the way the game's sprites are placed.
void drawRotated(Image& dst, const Image& src, float cx, float cy, float degrees, bool mirror) {
    const float r = degrees * 3.1415f / 180.0f, c = std::cos(r), s = std::sin(r);
    const float hw = float(src.width) / 2, hh = float(src.height) / 2;
    const int reach = int(std::ceil(std::hypot(hw, hh))) + 1;
    for (int j = int(cy) - reach; j <= int(cy) + reach; ++j) {
        for (int i = int(cx) - reach; i <= int(cx) + reach; ++i) {
            const float dx = float(i) + 0.5f - cx, dy = float(j) + 0.5f - cy;
            float u = c * dx + s * dy + hw, v = -s * dx + c * dy + hh;
            if (mirror) {
                u = float(src.width) - u;
            }
            const int iu = int(std::floor(u)), iv = int(std::floor(v));
            if (src.inside(iu, iv) && alpha(src.at(iu, iv)) != 0 && dst.inside(i, j)) {
                dst.at(i, j) = src.at(iu, iv);
            }
        }
    }
}

void drawTopLeft(Image& dst, const Image& src, int x, int y, bool mirror) {
    dst.paste(mirror ? src.mirrored() : src, x, y);
}

// A strip of assembled soldiers, placed with the game's anchors: walking, stopping, kneeling,
// crouching, prone, artillery, descending and falling, each facing right and then left.
Image soldierPreview(const SoldierSet& set) {
    Image img(560, 90, rgb(206, 216, 228));
    img.fillRect(0, 76, 560, 14, rgb(120, 104, 80));
    const int W2 = set[0].width / 2, H2 = set[0].height - 2;
    const float y = 76;
    float x = 20;
    for (int facingLeft = 0; facingLeft < 2; ++facingLeft) {
        const bool m = facingLeft != 0;
        const float aim = m ? 180.0f : 0.0f;
        const float rot = m ? -aim - 180.0f : -aim;
        for (int f : {0, 2, 4}) {
            const int ff = m ? 6 - f : f;
            const float ox = float(kBobX[ff]), oy = float(kBobY[ff]);
            const float hx = m ? x - ox + 2 : x + ox;
            drawRotated(img, set[10], hx, y - 22 + oy, rot, m);
            drawTopLeft(img, set[std::size_t(ff)], int(x) - W2, int(y) - H2, m);
            drawRotated(img, set[9], hx, y - 20 + oy, rot, m);
            x += 24;
        }
        for (int body : {7, 8}) {
            drawRotated(img, set[10], m ? x + 1 : x, y - 16, rot, m);
            drawTopLeft(img, set[std::size_t(body)], int(x) - W2, int(y) - H2, m);
            drawRotated(img, set[9], m ? x + 1 : x, y - 14, rot, m);
            x += 24;
        }
        drawTopLeft(img, set[31], int(x) - W2, int(y) - H2, m);
        drawRotated(img, set[32], m ? x + 1 : x - 1, y - 6 + 5 * std::sin(50.0f / 240), m ? -50.0f : 50.0f,
                    m);
        x += 26;
        const float side = m ? -1.0f : 1.0f;
        drawRotated(img, set[33], x, y, 0, m);
        drawRotated(img, set[34], x + 13 * side, y - 4, rot, m);
        drawRotated(img, set[9], x + 10 * side, y - 2, rot, m);
        x += 34;
        if (!m) {
            drawRotated(img, set[28], x, y - 14, 0, false);
            drawRotated(img, set[10], x + 1, y - 15, rot, false);
        } else {
            drawTopLeft(img, set[28], int(x) - W2, int(y) - H2, true);
            drawRotated(img, set[10], x - 1, y - 15, rot, true);
        }
        drawRotated(img, set[29], x, y - 12 + 5 * std::sin(0.5f), m ? -120.0f : 120.0f, m);
        x += 28;
        drawRotated(img, set[16], x, y - 47 - 4, 0, false);
        drawRotated(img, set[15], x, y - 15 - 4, 0, false);
        x += 30;
        for (int k : {2, 5, 8}) {
            drawTopLeft(img, set[std::size_t(18 + k)], int(x) - 16 + (m ? -5 : 5), int(y) - 30, m);
            x += 26;
        }
        x += 10;
    }
    return img;
}

Image playerMarker() {
    // Corner brackets around the soldier's body, centred 12 px above his feet.
    Image img(28, 34);
    const Colour c = rgb(250, 250, 250);
    for (int k = 0; k < 6; ++k) {
        img.set(k, 0, c);
        img.set(27 - k, 0, c);
        img.set(k, 33, c);
        img.set(27 - k, 33, c);
        img.set(0, k, c);
        img.set(27, k, c);
        img.set(0, 33 - k, c);
        img.set(27, 33 - k, c);
    }
    return img;
}

Image powerDot() {
    Image img(6, 6);
    img.disc(3.0f, 3.0f, 2.6f, rgb(200, 200, 200));
    img.disc(2.7f, 2.7f, 1.6f, rgb(255, 255, 255));
    return img;
}

}  // namespace

void writeSoldierImages(Output& out) {
    SoldierSet allied = writeSide(out, "Graphics/soldier", kAllied, true);
    SoldierSet axis = writeSide(out, "Graphics/soldier2", kAxis, false);
    // Shared by both sides; only in the Allied directory.
    const std::string d = "Graphics/soldier";
    // The stopping pose is shared by both sides, so it wears colours between the two uniforms.
    Side neutral = kAllied;
    neutral.uniform = mix(kAllied.uniform, kAxis.uniform, 0.5f);
    neutral.uniformDark = mix(kAllied.uniformDark, kAxis.uniformDark, 0.5f);
    neutral.uniformLight = mix(kAllied.uniformLight, kAxis.uniformLight, 0.5f);
    neutral.helmet = mix(kAllied.helmet, kAxis.helmet, 0.5f);
    neutral.helmetDark = mix(kAllied.helmetDark, kAxis.helmetDark, 0.5f);
    const std::vector<std::pair<int, std::pair<std::string, Image>>> shared = {
        {7, {"1I2crouch3.bmp", kneelFrame(false, neutral)}},
        {10, {"head.bmp", headImage()}},
        {11, {"gunflare.bmp", gunflare()}},
        {12, {"health1.bmp", healthImage(1)}},
        {13, {"health2.bmp", healthImage(2)}},
        {14, {"health3.bmp", healthImage(3)}},
        {16, {"parachute3.bmp", canopy()}},
        {17, {"player.bmp", playerMarker()}}};
    for (const auto& [index, file] : shared) {
        out.bmp(d + "/" + file.first, file.second, Key::Black);
        allied[std::size_t(index)] = axis[std::size_t(index)] = file.second;
    }
    const Image power = powerDot();
    out.bmp("Graphics/powerindicator.bmp", power, Key::Black);
    allied[30] = axis[30] = power;
    out.preview("preview/soldiers-allied", soldierPreview(allied));
    out.preview("preview/soldiers-axis", soldierPreview(axis));
}

}  // namespace contentgen
