/*
 * Checks the game's images by decoding them and measuring their pixels: formats and colour keys,
 * the anchors of soldier bodies, the colour gap between the two armies, seamless tiling, the alpha
 * falloff of smoke, the brightness curve of the explosion, light tinted markers and the desktop
 * icons. Shared helpers read the pixel depth from raw header bytes, test a pixel against a colour
 * key, box everything drawn and weigh a pixel's brightness. The tests combine these over the RGBA
 * buffers that loadImage returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "ContentFiles.h"

using namespace content_test;

namespace {

// Any key but White is compared with black, so Key::None would count black pixels as key; the
// format test skips None images before calling this.
bool isKey(const Rgba& img, int x, int y, Key key) {
    return key == Key::White ? img.isRgb(x, y, 255, 255, 255) : img.isRgb(x, y, 0, 0, 0);
}

// Reads the colour depth from the raw header: byte 16 of a TGA header, or the 16-bit little-endian
// field at bytes 28 and 29 of a BMP info header. A file too short to hold the field yields 0,
// which fails the callers' checks.
int bitsPerPixel(const std::vector<unsigned char>& file, bool tga) {
    if (tga) {
        return file.size() > 16 ? file[16] : 0;
    }
    return file.size() > 29 ? file[28] | (file[29] << 8) : 0;
}

// Lowest row and the column span of everything that is not the key colour.
struct Extent {
    // These starting values are sentinels: on an image with no drawn pixel they stay as they are,
    // so bottom is -1 and right - left is hugely negative.
    int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
};
// Scans every pixel once and widens the box around each one that is not the key colour; all four
// bounds are inclusive pixel coordinates.
Extent drawnExtent(const Rgba& img, Key key) {
    Extent e;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (!isKey(img, x, y, key)) {
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
            }
        }
    }
    return e;
}

// Weighted brightness on a 0 to 255 scale using the BT.601 luma weights, so pure white gives 255
// and pure red about 76.
double luminance(const unsigned char* p) {
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

}  // namespace

TEST(ImageFiles, EveryImageIsThereInItsFormatWithItsKey) {
    for (const ImageFile& f : allImageFiles()) {
        SCOPED_TRACE(f.path);
        const auto bytes = readFile(f.path);
        ASSERT_TRUE(bytes.has_value()) << "missing";
        // TGA files carry their transparency in an alpha channel, so they get a different header
        // check and no key-colour count below.
        const bool tga = f.path.ends_with(".tga");
        if (tga) {
            // Byte 2 of a TGA header is the image type. A depth of 32 makes sure an alpha channel
            // is present.
            EXPECT_EQ((*bytes)[2], 2) << "uncompressed true-colour TGA";
            EXPECT_EQ(bitsPerPixel(*bytes, true), 32);
        } else {
            // 54 bytes is the 14-byte BMP file header plus the 40-byte info header, so the depth
            // field read below lies inside the buffer.
            ASSERT_GE(bytes->size(), 54u);
            EXPECT_EQ((*bytes)[0], 'B');
            EXPECT_EQ((*bytes)[1], 'M');
            EXPECT_EQ(bitsPerPixel(*bytes, false), 24);
        }
        const auto img = loadImage(f.path);
        ASSERT_TRUE(img.has_value()) << "does not decode";
        ASSERT_GT(img->width, 0);
        if (f.key == Key::None || tga) {
            continue;
        }
        // A keyed image has a transparent background and something drawn on it.
        int keyed = 0;
        for (int y = 0; y < img->height; ++y) {
            for (int x = 0; x < img->width; ++x) {
                keyed += isKey(*img, x, y, f.key) ? 1 : 0;
            }
        }
        // The count must be above zero and below the pixel total: an image made entirely of the
        // key colour would vanish, and one with none would show a solid rectangle.
        EXPECT_GT(keyed, 0) << "no pixel of the key colour";
        EXPECT_LT(keyed, img->width * img->height) << "nothing drawn";
    }
}

TEST(ImageFiles, SoldierBodiesStandOnTheGameAnchors) {
    // The game places every body image like walk0: x at half its width, feet at its height - 2.
    const auto walk0 = loadImage("Graphics/soldier/walk0.bmp");
    ASSERT_TRUE(walk0.has_value());
    const int w = walk0->width, h = walk0->height;
    std::vector<std::string> bodies = {"Graphics/soldier/1I2crouch3.bmp"};
    for (const std::string dir : {"Graphics/soldier/", "Graphics/soldier2/"}) {
        for (int k = 0; k < 7; ++k) {
            bodies.push_back(dir + "walk" + std::to_string(k) + ".bmp");
        }
        for (const char* f : {"crouch3.bmp", "ducklegs.bmp", "mortardeployed.bmp"}) {
            bodies.push_back(dir + f);
        }
    }
    for (const std::string& path : bodies) {
        SCOPED_TRACE(path);
        const auto img = loadImage(path);
        ASSERT_TRUE(img.has_value());
        EXPECT_EQ(img->width, w);
        EXPECT_EQ(img->height, h);
        const Extent e = drawnExtent(*img, Key::Black);
        // The lowest drawn row sits one row above the height - 2 anchor, so for a 64-pixel-tall
        // body the feet must end on row 61.
        EXPECT_EQ(e.bottom, h - 3) << "feet must rest on the ground line";
        // The drawn columns must straddle the horizontal anchor at w / 2, so the figure covers the
        // point where the game places it.
        EXPECT_LE(e.left, w / 2);
        EXPECT_GE(e.right, w / 2);
    }
    // Walking figures are tall (head drawn separately 22 px up); kneeling and crouching lower.
    const Extent walking = drawnExtent(*walk0, Key::Black);
    const Extent kneeling = drawnExtent(*loadImage("Graphics/soldier/crouch3.bmp"), Key::Black);
    // This is the height of the figure above the anchor row: the walking frame must reach at least
    // 26 rows above h - 2, and the kneeling one at most 21.
    EXPECT_GE(h - 2 - walking.top, 26);
    EXPECT_LE(h - 2 - kneeling.top, 21);
    // Fall frames keep the feet 30 px below their top edge.
    for (int k = 0; k < 9; ++k) {
        const auto fall = loadImage("Graphics/soldier2/fall" + std::to_string(k) + ".bmp");
        ASSERT_TRUE(fall.has_value());
        // A bottom of at most 29 keeps every drawn row of a fall frame within its top 30 rows.
        EXPECT_LE(drawnExtent(*fall, Key::Black).bottom, 29) << "fall" << k;
    }
}

TEST(ImageFiles, AlliedAndAxisSoldiersDifferAtAGlance) {
    // Averages the colour of every non-black pixel, black being the soldiers' key, so the
    // background does not dilute the uniform colour.
    auto meanColour = [](const std::string& path) {
        const auto img = loadImage(path);
        double sum[3] = {0, 0, 0};
        int n = 0;
        for (int y = 0; y < img->height; ++y) {
            for (int x = 0; x < img->width; ++x) {
                if (!img->isRgb(x, y, 0, 0, 0)) {
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += img->at(x, y)[c];
                    }
                    ++n;
                }
            }
        }
        return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
    };
    for (const char* f : {"walk3.bmp", "crouch3.bmp", "prone.bmp", "drop3.bmp"}) {
        const auto a = meanColour(std::string("Graphics/soldier/") + f);
        const auto b = meanColour(std::string("Graphics/soldier2/") + f);
        // This is the Euclidean distance between the two average colours in RGB; averages that
        // differ by 12 in each channel give about 20.8, just enough to pass.
        const double d = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
        EXPECT_GT(d, 20.0) << f;
    }
}

TEST(ImageFiles, TiledImagesRepeatWithoutSeams) {
    std::vector<std::string> tiles = {"Graphics/BACKGROUND1.bmp"};
    for (const char* theme : {"default", "jungle", "snow", "wasteland", "town"}) {
        for (int k = 0; k < 3; ++k) {
            tiles.push_back(std::string("Graphics/") + theme + "/texture" + std::to_string(k) + ".bmp");
        }
    }
    for (const std::string& path : tiles) {
        SCOPED_TRACE(path);
        const auto img = loadImage(path);
        ASSERT_TRUE(img.has_value());
        const int w = img->width, h = img->height;
        // Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, while 48
        // & 47 is 32.
        EXPECT_EQ(w & (w - 1), 0) << "power-of-two width";
        EXPECT_EQ(h & (h - 1), 0) << "power-of-two height";
        // The step across the wrap must look like any step inside the tile.
        auto columnStep = [&](int a, int b) {
            double s = 0;
            for (int y = 0; y < h; ++y) {
                s += std::abs(luminance(img->at(a, y)) - luminance(img->at(b, y)));
            }
            return s / h;
        };
        auto rowStep = [&](int a, int b) {
            double s = 0;
            for (int x = 0; x < w; ++x) {
                s += std::abs(luminance(img->at(x, a)) - luminance(img->at(x, b)));
            }
            return s / w;
        };
        // inner becomes the largest step between neighbouring columns, the sharpest jump the art
        // already contains.
        double inner = 0;
        for (int k = 0; k + 1 < w; ++k) {
            inner = std::max(inner, columnStep(k, k + 1));
        }
        // The wrap from the last column back to the first may exceed that step by 5 % plus half a
        // level, so with inner at 10 the limit is 11.0.
        EXPECT_LE(columnStep(w - 1, 0), inner * 1.05 + 0.5);
        // Reset before the same measure over rows.
        inner = 0;
        for (int k = 0; k + 1 < h; ++k) {
            inner = std::max(inner, rowStep(k, k + 1));
        }
        EXPECT_LE(rowStep(h - 1, 0), inner * 1.05 + 0.5);
    }
}

TEST(ImageFiles, SmokeFadesOutSoftly) {
    const auto img = loadImage("Graphics/smokebig.tga");
    ASSERT_TRUE(img.has_value());
    std::set<int> alphas;
    // Starts at byte 3 and steps by 4, so only each pixel's alpha value is collected.
    for (std::size_t k = 3; k < img->px.size(); k += 4) {
        alphas.insert(img->px[k]);
    }
    // More than 60 distinct alpha levels show a gradual fade, while the corners must be fully
    // clear and the centre mostly opaque.
    EXPECT_GT(alphas.size(), 60u) << "a soft falloff, not a hard edge";
    EXPECT_EQ(img->at(0, 0)[3], 0);
    EXPECT_EQ(img->at(img->width - 1, img->height - 1)[3], 0);
    EXPECT_GT(img->at(img->width / 2, img->height / 2)[3], 150);
}

TEST(ImageFiles, FireballGrowsThenFades) {
    std::vector<double> light;
    std::vector<int> radius;
    for (int k = 1; k <= 12; ++k) {
        const auto img = loadImage("Graphics/explosions/exp" + std::to_string(k) + ".bmp");
        ASSERT_TRUE(img.has_value());
        // Total brightness of the frame; black pixels add nothing to it.
        double sum = 0;
        for (int y = 0; y < img->height; ++y) {
            for (int x = 0; x < img->width; ++x) {
                sum += luminance(img->at(x, y));
            }
        }
        light.push_back(sum);
        const Extent e = drawnExtent(*img, Key::Black);
        // The width of the drawn area stands for the fireball's size.
        radius.push_back(e.right - e.left);
    }
    // Index 5 is exp6 and index 0 is exp1, so the sixth frame must be more than 10 pixels wider
    // than the first.
    EXPECT_GT(radius[5], radius[0] + 10) << "grows";
    // exp11 must hold under half the light of exp4.
    EXPECT_LT(light[10], light[3] * 0.5) << "fades";
    // From exp5 on, each frame must be darker than the one before, so the fade never brightens
    // again.
    for (std::size_t k = 4; k < light.size(); ++k) {
        EXPECT_LT(light[k], light[k - 1]) << "frame " << k + 1 << " is brighter than the one before";
    }
}

TEST(ImageFiles, TintedMarkersAreLight) {
    // The game tints these with team and vertex colours; dark art would swallow the tint.
    const std::vector<ImageFile> tinted = {
        {"Graphics/soldier/health1.bmp", Key::Black}, {"Graphics/soldier/health3.bmp", Key::Black},
        {"Graphics/soldier/player.bmp", Key::Black},  {"Graphics/powerindicator.bmp", Key::Black},
        {"Graphics/vertex.bmp", Key::White},          {"Graphics/vertex2.bmp", Key::White}};
    for (const ImageFile& f : tinted) {
        const auto img = loadImage(f.path);
        ASSERT_TRUE(img.has_value()) << f.path;
        double sum = 0;
        int n = 0;
        for (int y = 0; y < img->height; ++y) {
            for (int x = 0; x < img->width; ++x) {
                // Only drawn pixels count toward the mean, so the key background cannot pull it
                // down.
                if (!isKey(*img, x, y, f.key)) {
                    sum += luminance(img->at(x, y));
                    ++n;
                }
            }
        }
        EXPECT_GT(sum / n, 160.0) << f.path;
    }
    // The flag's cloth, right of the pole.
    const auto flag = loadImage("Graphics/flag.bmp");
    ASSERT_TRUE(flag.has_value());
    // A single sample point inside the cloth, right of the pole, must be brighter than 180.
    EXPECT_GT(luminance(flag->at(24, 12)), 180.0);
}

TEST(ImageFiles, DesktopIconsComeInEverySizeOnATransparentGround) {
    std::vector<std::vector<unsigned char>> at64;
    for (const char* name : {"velmora", "velmora-editor", "velmora-config"}) {
        // Three programs times eight sizes make 24 icons, each read from its hicolor size folder
        // and required to measure exactly size by size.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const std::string n = std::to_string(size);
            const auto icon = loadImage("icons/hicolor/" + n + "x" + n + "/apps/" + name + ".png");
            ASSERT_TRUE(icon) << name << " " << size;
            ASSERT_EQ(icon->width, size);
            ASSERT_EQ(icon->height, size);
            int drawn = 0, ink = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const unsigned char* p = icon->at(x, y);
                    // drawn counts pixels with any opacity; ink counts fully opaque pixels whose
                    // three channels are each below 40, which is the dark outline.
                    drawn += p[3] != 0;
                    ink += p[3] == 255 && p[0] < 40 && p[1] < 40 && p[2] < 40;
                }
            // A figure with the game's dark outline, on a see-through ground the desktop shows.
            EXPECT_EQ(icon->at(0, 0)[3], 0) << name << " " << size;
            // The drawn share must lie between a quarter and nine tenths: for size 16 that means
            // more than 64 and fewer than 230 pixels, and ink must exceed 16.
            EXPECT_GT(drawn, size * size / 4) << name << " " << size;
            EXPECT_LT(drawn, size * size * 9 / 10) << name << " " << size;
            EXPECT_GT(ink, size) << name << " " << size;
            // The 64-pixel buffers are kept so the three programs' icons can be compared
            // afterwards.
            if (size == 64)
                at64.push_back(icon->px);
        }
    }
    // All three 64-pixel icons must differ pairwise, so no program reuses another's picture.
    ASSERT_EQ(at64.size(), 3u);
    EXPECT_NE(at64[0], at64[1]);
    EXPECT_NE(at64[0], at64[2]);
    EXPECT_NE(at64[1], at64[2]);
}
