/*
 * Pixel tests of GlDevice drawing into a real window. The Device fixture opens one shared
 * realtest::Screen for the whole suite, and each test then resets render state and clears to
 * opaque black. A test draws quads, primitives and text, reads the back buffer with readPixels,
 * and compares chosen pixels exactly or within a small tolerance. Textures come from TGA fixtures
 * written to temporary files and loaded through the device. The DeviceLife tests open their own
 * screens to check lost and reset states around minimise and restore, fullscreen scaling, quit
 * requests, outliving resources and creation failures.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <SDL.h>
#include <stb_image.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "RealDisplay.h"

using namespace platform;

namespace {

// Size of the shared back buffer. at() indexes rows by kW, and frame() forces every read-back to
// kW * kH pixels.
constexpr int kW = 320;
constexpr int kH = 240;

// Corners go in fan order: top-left, top-right, bottom-right, bottom-left. Drawn as a TriangleFan
// of 2 primitives, they cover the rectangle. Every corner shares depth 0.5 and 1.0 in the fourth
// field. Texture coordinates default to the whole image. Passing u0 > u1 mirrors the image, and
// extents beyond 1 repeat it under Wrap.
std::array<Vertex, 4> quad(float x0, float y0, float x1, float y1, std::uint32_t colour, float u0 = 0,
                           float v0 = 0, float u1 = 1, float v1 = 1) {
    return {Vertex{x0, y0, 0.5f, 1.0f, colour, u0, v0}, Vertex{x1, y0, 0.5f, 1.0f, colour, u1, v0},
            Vertex{x1, y1, 0.5f, 1.0f, colour, u1, v1}, Vertex{x0, y1, 0.5f, 1.0f, colour, u0, v1}};
}

// Colour comparison with a small tolerance for interpolation rounding. The back buffer's alpha
// is blended too and never shown, so it is left out.
testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    // Shifts 0, 8 and 16 cover blue, green and red; shift 24 (alpha) is never reached. Example:
    // actual 0xFF7E0081 against expected 0xFF7F0080 differs by 1 in red and in blue, so it passes
    // at the default tolerance of 2.
    for (int shift = 0; shift < 24; shift += 8) {
        int a = static_cast<int>((actual >> shift) & 0xFF);
        int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
        }
    }
    return testing::AssertionSuccess();
}

// Converts ARGB words to the RGBA byte order stb_image_write expects, forcing alpha to 0xFF so the
// image shows as the window did. The file goes to the artefact directory for inspection.
void savePng(const std::vector<std::uint32_t>& argb, int w, int h, const std::string& name) {
    std::vector<std::uint8_t> rgba(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        // Red sits in bits 16..23 of an ARGB word, so it is shifted down into the first byte.
        rgba[i * 4 + 0] = (argb[i] >> 16) & 0xFF;
        rgba[i * 4 + 1] = (argb[i] >> 8) & 0xFF;
        rgba[i * 4 + 2] = argb[i] & 0xFF;
        rgba[i * 4 + 3] = 0xFF;
    }
    std::string path = std::string(VELMORA_ARTEFACT_DIR) + "/" + name;
    stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4);
}

// Fixture shared by every TEST_F(Device, ...). The screen is static so the window and GL context
// are opened once, and each test relies on SetUp to undo what earlier tests changed.
class Device : public testing::Test {
  protected:
    // Without a display, screen_ stays null. If opening fails, the error text is kept and the
    // screen closed, but the object is kept so SetUp can report openError_ per test.
    static void SetUpTestSuite() {
        if (!realtest::haveDisplay())
            return;
        screen_ = new realtest::Screen;
        if (!screen_->open(kW, kH, false)) {
            openError_ = screen_->error;
            screen_->close();
        }
    }
    // Closes before deleting and resets the pointer, so a later SetUpTestSuite starts from null.
    static void TearDownTestSuite() {
        if (screen_)
            screen_->close();
        delete screen_;
        screen_ = nullptr;
    }

    // Every test starts from the same state: full viewport, blending off, One/Zero factors, point
    // filtering, wrap addressing, no texture, opaque black. Tests that expect 0xFF000000 for
    // untouched pixels depend on this clear.
    void SetUp() override {
        REQUIRE_DISPLAY();
        // Fails when no screen was made or its device is null, with the saved open error as the
        // message. dev() dereferences without checking, so it is only usable after this passes.
        ASSERT_TRUE(screen_ && screen_->device) << openError_;
        dev().beginScene();
        dev().setViewport(0, 0, kW, kH);
        dev().setAlphaBlend(false);
        dev().setBlend(BlendFactor::One, BlendFactor::Zero);
        dev().setFilter(Filter::Point, Filter::Point);
        dev().setAddressMode(AddressMode::Wrap, AddressMode::Wrap);
        dev().setTexture(nullptr);
        dev().clear(0xFF000000);
    }

    GlDevice& dev() { return *screen_->device; }

    // Writes argb as a 32-bit TGA under a temp name and loads it through the device with colour
    // key `key`. Distinct names keep several textures in one test from overwriting each other's
    // file before loading.
    std::unique_ptr<Texture> texture(int w, int h, const std::vector<std::uint32_t>& argb,
                                     std::uint32_t key = 0, const std::string& name = "tex.tga") {
        std::string path = fixtures::tempPath(name);
        fixtures::writeFile(path, fixtures::tga(w, h, 32, argb, false, true));
        return dev().loadTexture(path, key);
    }

    // Two triangles in a fan from the four corners built by quad().
    void drawQuad(const std::array<Vertex, 4>& q) { dev().draw(Primitive::TriangleFan, 2, q.data()); }

    // The EXPECTs record a bad read, and the resize then keeps at() in bounds so the test can go
    // on reporting.
    std::vector<std::uint32_t> frame() {
        std::vector<std::uint32_t> px;
        EXPECT_TRUE(dev().readPixels(px));
        EXPECT_EQ(px.size(), static_cast<std::size_t>(kW * kH));
        px.resize(kW * kH);
        return px;
    }

    // Row-major lookup with no bounds check; x must be in [0, kW) and y in [0, kH).
    static std::uint32_t at(const std::vector<std::uint32_t>& f, int x, int y) { return f[y * kW + x]; }

    // Owned by the fixture: created in SetUpTestSuite, closed and deleted in TearDownTestSuite.
    static realtest::Screen* screen_;
    // Empty unless screen_->open failed.
    static std::string openError_;
};

realtest::Screen* Device::screen_ = nullptr;
std::string Device::openError_;

// The sprite is drawn at integer positions with texels all distinct, so an off-by-one in either
// axis changes a compared pixel.
TEST_F(Device, PointFilteredSpriteAtIntegerCoordinatesLandsTexelForPixel) {
    constexpr int tw = 8;
    constexpr int th = 4;
    std::vector<std::uint32_t> texels(tw * th);
    // Each texel gets a distinct colour that stays within a byte. Example: i = 31 gives red 217,
    // green 100, blue 133.
    for (int i = 0; i < tw * th; ++i)
        texels[i] = 0xFF000000u | (i * 7u << 16) | ((255u - i * 5u) << 8) | (i * 3u + 40u);
    auto tex = texture(tw, th, texels);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), tw);
    EXPECT_EQ(tex->height(), th);
    dev().setTexture(tex.get());
    // Point-filtered copy at (101, 67), one screen pixel per texel.
    drawQuad(quad(101, 67, 101 + tw, 67 + th, 0xFFFFFFFF));
    // Same sprite with linear filtering: sample points lie on texel corners, so a pixel mixes its
    // texel with the one to the left half and half (the classic half-texel look).
    dev().setFilter(Filter::Linear, Filter::Linear);
    // Linear-filtered copy of the same sprite at x = 150, checked only at one pixel below.
    drawQuad(quad(150, 67, 150 + tw, 67 + th, 0xFFFFFFFF));

    auto f = frame();
    // Starts and ends one pixel outside the sprite, so a sprite that grows or shifts shows up as
    // non-black in the border.
    for (int y = -1; y <= th; ++y) {
        for (int x = -1; x <= tw; ++x) {
            bool inside = x >= 0 && y >= 0 && x < tw && y < th;
            // ASSERT stops at the first wrong pixel and reports its x,y offset inside the sprite.
            ASSERT_EQ(at(f, 101 + x, 67 + y), inside ? texels[y * tw + x] : 0xFF000000u) << x << "," << y;
        }
    }
    // Per-byte mean rounding half up. Example: bytes 0x10 and 0x11 give (0x10 + 0x11 + 1) / 2 =
    // 0x11.
    auto average = [](std::uint32_t a, std::uint32_t b) {
        std::uint32_t r = 0;
        for (int s = 0; s < 32; s += 8)
            r |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF) + 1) / 2) << s;
        return r;
    };
    // Pixel (153, 68) is column 3, row 1 of the linear copy. It is expected to mix texels 2 and 3
    // of row 1 with the same pair of row 0, within near()'s tolerance.
    EXPECT_TRUE(near(at(f, 150 + 3, 68),
                     average(average(texels[tw + 2], texels[tw + 3]), average(texels[2], texels[3]))));
}

// The device's shortcuts (drawing straight into the window, opaque batches unblended) change no
// pixel, and point-filtered sprites at integer positions show texel for pixel wherever they lie:
// their samples fall exactly on texel corners, where rounding once depended on the position.
TEST_F(Device, EveryWayToTheWindowGivesTheSamePixels) {
    // Red holds the column and green the row, so every texel of the 256x256 ramp is distinct. An
    // 8-pixel sprite over the full image point-samples every 32nd texel, as the check further down
    // indexes.
    std::vector<std::uint32_t> ramp(256 * 256);
    for (std::uint32_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0xFF000000u | ((i % 256) << 16) | ((i / 256) << 8) | 0x40u;
    auto rampTexture = texture(256, 256, ramp, 0, "ramp.tga");
    // The key is the magenta texel.
    auto keyed = texture(2, 2, {0xFFFFFFFF, 0xFFFF00FF, 0xFF00FF00, 0xFFFFFFFF}, 0xFFFF00FF, "keyed2.tga");
    // Text takes part in the full scene so the glyph batches are also compared between the ways.
    auto font = dev().createFont("DejaVu Sans", 15);
    // Both textures and the font must exist before anything is drawn.
    ASSERT_TRUE(rampTexture && keyed && font);

    // Fixed spread of sprite origins. x stays below 300 and y below 220, so each 8x8 sprite fits
    // inside the 320x240 buffer.
    auto spritePlace = [](int i) { return std::array<int, 2>{(i * 37) % 300, (i * 23) % 220}; };
    // With spritesOnly, only the 40 ramp sprites are drawn, which the texel check can verify
    // exactly. The full scene adds linear, keyed, blended, line, point and text draws, which are
    // only compared between the ways.
    auto drawScene = [&](bool spritesOnly) {
        dev().clear(0xFF203040);
        dev().setAlphaBlend(true);
        dev().setBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        dev().setFilter(Filter::Point, Filter::Point);
        dev().setTexture(rampTexture.get());
        // Opaque and translucent draws of one state share a batch.
        for (int i = 0; i < 40; ++i) {
            auto [x, y] = spritePlace(i);
            // Every fifth sprite (i % 5 == 4) is translucent, so its pixels mix with the
            // background.
            const std::uint32_t tint = i % 5 == 4 ? 0xA0FFFFFF : 0xFFFFFFFF;
            drawQuad(quad(static_cast<float>(x), static_cast<float>(y), x + 8.0f, y + 8.0f, tint));
        }
        if (spritesOnly)
            return;
        dev().setFilter(Filter::Linear, Filter::Linear);
        // Fractional corners and a sub-range of texture coordinates under linear filtering.
        drawQuad(quad(30.25f, 150.5f, 97.75f, 201.0f, 0xFFFFFFFF, 0.1f, 0.2f, 0.7f, 0.9f));
        dev().setTexture(keyed.get());
        // Texture coordinates 0..3 repeat the keyed 2x2 image under the wrap mode set in SetUp.
        drawQuad(quad(120.5f, 120.25f, 180.0f, 170.75f, 0xFFFFC080, 0, 0, 3, 3));
        dev().setTexture(nullptr);
        // The third corner's alpha is 0x80, so the colour gradient also blends across the
        // triangle.
        std::array<Vertex, 3> slope = {Vertex{200.3f, 30.0f, 0.5f, 1.0f, 0xFF30C030},
                                       Vertex{310.0f, 95.6f, 0.5f, 1.0f, 0xFFC03030},
                                       Vertex{190.0f, 200.2f, 0.5f, 1.0f, 0x803030C0}};
        dev().draw(Primitive::TriangleList, 1, slope.data());
        // Additive factors for the next quad only; the following line restores the usual pair.
        dev().setBlend(BlendFactor::SrcAlpha, BlendFactor::One);
        drawQuad(quad(10, 10, 60, 40, 0x60FF8000));
        dev().setBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        std::array<Vertex, 4> lines = {Vertex{5, 230, 0.5f, 1.0f, 0xFFFFFFFF}, Vertex{300, 210, 0.5f, 1.0f},
                                       Vertex{250, 5, 0.5f, 1.0f, 0xFF00FFFF}, Vertex{250, 60, 0.5f, 1.0f}};
        dev().draw(Primitive::LineList, 2, lines.data());
        std::array<Vertex, 2> points = {Vertex{3, 3, 0.5f, 1.0f, 0xFFFF0000}, Vertex{316, 236, 0.5f, 1.0f}};
        dev().draw(Primitive::PointList, 2, points.data());
        // Centred both ways on (160, 220), near the bottom edge.
        dev().drawText(*font, 160, 220, 0xFFE0E0A0, "Velmora 1.0", kTextNoClip | kTextCenter | kTextVCenter);
    };

    // Given to setTuning in this field order: draw straight into the window, and leave opaque
    // batches unblended.
    struct Way {
        bool toWindow;
        bool skipOpaque;
    };
    std::vector<std::vector<std::uint32_t>> frames;
    std::vector<std::uint64_t> calls;
    // All four combinations are tried. frames[0] and calls[0], with both shortcuts on, are the
    // reference the others must match.
    for (Way way : {Way{true, true}, Way{true, false}, Way{false, true}, Way{false, false}}) {
        // The device must report the routing it was just tuned to.
        dev().setTuning({way.toWindow, way.skipOpaque});
        EXPECT_EQ(dev().drawingToWindow(), way.toWindow);
        drawScene(true);
        const auto sprites = frame();
        for (int i = 0; i < 40; ++i) {
            auto [x, y] = spritePlace(i);
            // A sprite is skipped if it is translucent or any later sprite overlaps it, which
            // needs both |dx| < 8 and |dy| < 8. Only fully visible opaque sprites are checked
            // texel for texel.
            bool covered = i % 5 == 4;  // translucent, or a later sprite lies on top
            for (int j = i + 1; j < 40; ++j) {
                auto [x2, y2] = spritePlace(j);
                covered = covered || (std::abs(x2 - x) < 8 && std::abs(y2 - y) < 8);
            }
            // The !covered test in the outer loop skips the whole sprite, not just a row.
            for (int ty = 0; ty < 8 && !covered; ++ty) {
                for (int tx = 0; tx < 8; ++tx) {
                    ASSERT_EQ(at(sprites, x + tx, y + ty), ramp[ty * 32 * 256 + tx * 32])
                        << "sprite " << i << " texel " << tx << "," << ty;
                }
            }
        }
        // The draw-call counter's growth over one full scene measures how many batches the scene
        // needs.
        const std::uint64_t before = dev().glDrawCalls();
        drawScene(false);
        frames.push_back(frame());
        calls.push_back(dev().glDrawCalls() - before);
    }
    // Restores the default tuning so later tests on the shared screen run with it.
    dev().setTuning({});

    // Counts every differing pixel instead of stopping at the first, so the message shows how far
    // a way strays from the reference.
    for (std::size_t k = 1; k < frames.size(); ++k) {
        int differing = 0;
        for (std::size_t p = 0; p < frames[0].size(); ++p)
            differing += frames[k][p] != frames[0][p];
        EXPECT_EQ(differing, 0) << "way " << k;
        EXPECT_EQ(calls[k], calls[0]) << "the same batches every way";
    }
}

TEST_F(Device, SceneMatchesExpectedPixels) {
    dev().clear(0xFF202020);
    dev().setAlphaBlend(true);
    dev().setBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);

    // 1. Colour-keyed sprite, tinted and mirrored by its texture coordinates: the white left half
    //    shows on the right, the keyed right half lets the background through.
    constexpr std::uint32_t kKey = 0xFFFF00FF;
    auto keyed = texture(
        4, 4,
        std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, kKey, kKey, 0xFFFFFFFF, 0xFFFFFFFF, kKey, kKey,
                                   0xFFFFFFFF, 0xFFFFFFFF, kKey, kKey, 0xFFFFFFFF, 0xFFFFFFFF, kKey, kKey},
        kKey, "keyed.tga");
    ASSERT_TRUE(keyed);
    dev().setTexture(keyed.get());
    // u runs from 1 to 0, which mirrors the image horizontally. The orange tint multiplies the
    // white texels.
    drawQuad(quad(8, 8, 40, 40, 0xFFFF8000, 1, 0, 0, 1));
    // Half-transparent tint on the same image: texture alpha x diffuse alpha.
    drawQuad(quad(48, 8, 80, 40, 0x80FFFFFF));

    // 2. A 32x32 quad rotated by 45 degrees about (120, 40): a diamond reaching 22.6 px along the axes.
    auto white = texture(1, 1, {0xFFFFFFFF}, 0, "white.tga");
    dev().setTexture(white.get());
    // Only a template for colour and texture coordinates; every position is overwritten in the
    // loop.
    std::array<Vertex, 4> diamond = quad(0, 0, 0, 0, 0xFF00C0FF);
    // Half the diagonal of a 32-pixel square: 16 * sqrt(2), about 22.6.
    const float r = 16.0f * std::sqrt(2.0f);
    for (int i = 0; i < 4; ++i) {
        // Angles for i = 0..3 are -90, 0, 90 and 180 degrees. With y growing down, the corners are
        // top, right, bottom and left. Example: i = 1 gives (142.6, 40).
        float a = (45.0f + 90.0f * i - 135.0f) * 3.1415f / 180.0f;
        diamond[i].x = 120 + r * std::cos(a);
        diamond[i].y = 40 + r * std::sin(a);
    }
    drawQuad(diamond);

    // 3. Tiled repeat: a 2x2 checker over 32x32 with texture extent 4, wrapping: 4-px cells.
    auto checker = texture(2, 2, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}, 0, "checker.tga");
    dev().setTexture(checker.get());
    // Four repeats over 32 pixels make each texel 4 pixels wide, with a full black-white period
    // every 8 pixels.
    drawQuad(quad(160, 8, 192, 40, 0xFFFFFFFF, 0, 0, 4, 4));

    // 4. Mirror addressing with extent 2: red, blue | blue, red.
    auto redBlue = texture(2, 1, {0xFFFF0000, 0xFF0000FF}, 0, "redblue.tga");
    dev().setTexture(redBlue.get());
    dev().setAddressMode(AddressMode::Mirror, AddressMode::Mirror);
    // Extent 2 over 32 pixels makes each quarter 8 pixels wide. Mirror gives red, blue, blue, red;
    // clamp then holds the last texel, and wrap repeats the pair.
    drawQuad(quad(200, 8, 232, 16, 0xFFFFFFFF, 0, 0, 2, 1));
    dev().setAddressMode(AddressMode::Clamp, AddressMode::Clamp);
    drawQuad(quad(200, 20, 232, 28, 0xFFFFFFFF, 0, 0, 2, 1));
    dev().setAddressMode(AddressMode::Wrap, AddressMode::Wrap);
    drawQuad(quad(200, 32, 232, 40, 0xFFFFFFFF, 0, 0, 2, 1));

    // 5. Additive blending over a grey patch.
    dev().setTexture(nullptr);
    drawQuad(quad(240, 8, 272, 40, 0xFF404040));
    dev().setBlend(BlendFactor::SrcAlpha, BlendFactor::One);
    // A half-transparent red square inside the grey patch, from 248 to 264 on both axes.
    drawQuad(quad(248, 16, 264, 32, 0x80FF0000));
    dev().setBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);

    // 6. A line strip: across, then down.
    std::array<Vertex, 3> strip = {Vertex{20, 60, 0.5f, 1.0f, 0xFFFFFF00},
                                   Vertex{70, 60, 0.5f, 1.0f, 0xFFFFFF00},
                                   Vertex{70, 100, 0.5f, 1.0f, 0xFFFFFF00}};
    // Two primitives for three vertices: one horizontal segment at y = 60, then one vertical at x
    // = 70.
    dev().draw(Primitive::LineStrip, 2, strip.data());

    // 7. Text in a face that only fontconfig provides.
    auto font = dev().createFont("Arial", 24);
    ASSERT_TRUE(font);
    dev().drawText(*font, 100, 80, 0xFF80FF80, "Velmora", kTextNoClip | kTextVCenter);

    auto f = frame();
    // Saved before the checks, so the image exists even when one of them fails.
    savePng(f, kW, kH, "platform_real_scene.png");

    const std::uint32_t bg = 0xFF202020;
    EXPECT_EQ(at(f, 12, 20), bg) << "keyed half must be transparent";
    EXPECT_EQ(at(f, 36, 20), 0xFFFF8000u) << "white half, mirrored to the right, tinted";
    // The mirrored sprite's first column samples u = 1.0 exactly, which wraps to the image's
    // first texel: the classic look of a mirrored sprite at integer coordinates.
    EXPECT_EQ(at(f, 8, 8), 0xFFFF8000u);
    EXPECT_EQ(at(f, 9, 8), bg);
    EXPECT_EQ(at(f, 39, 39), 0xFFFF8000u);
    EXPECT_EQ(at(f, 40, 39), bg) << "right edge excluded";
    // 0x20 + (0xFF - 0x20) * 0x80 / 0xFF is about 0x8F per channel; near() allows rounding either
    // way.
    EXPECT_TRUE(near(at(f, 52, 20), 0xFF8F8F8F)) << "half of white over 0x20";
    EXPECT_EQ(at(f, 76, 20), bg);

    EXPECT_EQ(at(f, 120, 40), 0xFF00C0FFu);
    EXPECT_EQ(at(f, 140, 40), 0xFF00C0FFu) << "tip of the diamond";
    EXPECT_EQ(at(f, 120, 20), 0xFF00C0FFu);
    // Diamond points satisfy |dx| + |dy| <= 22.6. Here 14 + 14 = 28, so the pixel lies outside the
    // diamond though inside the unrotated square.
    EXPECT_EQ(at(f, 134, 54), bg) << "a corner of the unrotated square";
    EXPECT_EQ(at(f, 106, 26), bg);

    // Samples at (+1, +2) inside each 4-pixel cell, away from cell edges. Cells with even cx + cy
    // start the pattern and are white like texel 0.
    for (int cx = 0; cx < 8; ++cx) {
        for (int cy = 0; cy < 8; ++cy) {
            std::uint32_t expected = ((cx + cy) % 2 == 0) ? 0xFFFFFFFF : 0xFF000000;
            ASSERT_EQ(at(f, 160 + cx * 4 + 1, 8 + cy * 4 + 2), expected) << cx << "," << cy;
        }
    }

    const std::uint32_t red = 0xFFFF0000;
    const std::uint32_t blue = 0xFF0000FF;
    const std::uint32_t mirror[4] = {red, blue, blue, red};
    const std::uint32_t clamp[4] = {red, blue, blue, blue};
    const std::uint32_t wrap[4] = {red, blue, red, blue};
    for (int i = 0; i < 4; ++i) {
        // x + 4 is the centre of each 8-pixel quarter, so filtering at the boundaries cannot
        // affect it.
        EXPECT_EQ(at(f, 200 + i * 8 + 4, 12), mirror[i]) << "mirror " << i;
        EXPECT_EQ(at(f, 200 + i * 8 + 4, 24), clamp[i]) << "clamp " << i;
        EXPECT_EQ(at(f, 200 + i * 8 + 4, 36), wrap[i]) << "wrap " << i;
    }

    EXPECT_TRUE(near(at(f, 256, 24), 0xFFC04040)) << "0x40 + 0x80 * 0xFF/0xFF in red";
    // (244, 12) lies in the grey patch but outside the additive square, so only the plain grey is
    // there.
    EXPECT_EQ(at(f, 244, 12), 0xFF404040u);

    EXPECT_EQ(at(f, 20, 60), 0xFFFFFF00u);
    EXPECT_EQ(at(f, 45, 60), 0xFFFFFF00u);
    EXPECT_EQ(at(f, 70, 80), 0xFFFFFF00u);
    // One row below the horizontal segment and one column left of the vertical one, showing each
    // line is one pixel wide.
    EXPECT_EQ(at(f, 45, 61), bg);
    EXPECT_EQ(at(f, 69, 80), bg);

    // The text: ink in its box, none right above or left of it, full coverage takes the tint.
    int inkLeft = kW;
    int inkTop = kH;
    int inkBottom = -1;
    std::uint32_t brightest = 0;
    for (int y = 64; y < 110; ++y) {
        for (int x = 90; x < 220; ++x) {
            std::uint32_t p = at(f, x, y);
            if (p == bg)
                continue;
            inkLeft = std::min(inkLeft, x);
            inkTop = std::min(inkTop, y);
            inkBottom = std::max(inkBottom, y);
            // Only the green byte is compared, since the tint's green 0xFF dominates. The
            // brightest pixel must equal the tint exactly, which shows full glyph coverage passes
            // the colour unchanged.
            if ((p & 0xFF00) > (brightest & 0xFF00))
                brightest = p;
        }
    }
    // The first ink may sit a few pixels right of the anchor because of the glyph's side bearing.
    EXPECT_GE(inkLeft, 100);
    EXPECT_LE(inkLeft, 103);
    // Liberation Sans at 24 px: a 22 + 5 px cell, centred on y = 80, so the baseline is at 80 - 13 + 22;
    // round letters may reach one faint row below it.
    EXPECT_GE(inkBottom, 88);
    EXPECT_LE(inkBottom, 89);
    EXPECT_GE(inkTop, 71);
    EXPECT_LE(inkTop, 73);
    EXPECT_EQ(brightest, 0xFF80FF80u);
}

// A blue texture is bound and then unbound. Primitives that came out tinted blue would show a
// leftover binding.
TEST_F(Device, PrimitivesUntexturedUseTheDiffuseColour) {
    auto white = texture(1, 1, {0xFF0000FF}, 0, "blue.tga");
    dev().setTexture(white.get());
    dev().setTexture(nullptr);  // no texture: the vertex colour alone
    std::array<Vertex, 3> points = {Vertex{10, 10, 0.5f, 1.0f, 0xFFFF0000},
                                    Vertex{12, 10, 0.5f, 1.0f, 0xFF00FF00},
                                    Vertex{14, 11, 0.5f, 1.0f, 0xFF0000FF}};
    // Three points, each expected to light exactly its own pixel.
    dev().draw(Primitive::PointList, 3, points.data());
    std::array<Vertex, 4> lines = {
        Vertex{20, 20, 0.5f, 1.0f, 0xFFFFFFFF}, Vertex{30, 20, 0.5f, 1.0f, 0xFFFFFFFF},
        Vertex{20, 25, 0.5f, 1.0f, 0xFF00FFFF}, Vertex{20, 35, 0.5f, 1.0f, 0xFF00FFFF}};
    dev().draw(Primitive::LineList, 2, lines.data());
    std::array<Vertex, 6> tris = {
        Vertex{40, 40, 0.5f, 1.0f, 0xFFFF00FF}, Vertex{60, 40, 0.5f, 1.0f, 0xFFFF00FF},
        Vertex{40, 60, 0.5f, 1.0f, 0xFFFF00FF}, Vertex{70, 40, 0.5f, 1.0f, 0xFF808080},
        Vertex{90, 40, 0.5f, 1.0f, 0xFF808080}, Vertex{90, 60, 0.5f, 1.0f, 0xFF808080}};
    dev().draw(Primitive::TriangleList, 2, tris.data());

    auto f = frame();
    EXPECT_EQ(at(f, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(at(f, 12, 10), 0xFF00FF00u);
    EXPECT_EQ(at(f, 14, 11), 0xFF0000FFu);
    // The pixel between two points stays black: a point covers one pixel only.
    EXPECT_EQ(at(f, 11, 10), 0xFF000000u);
    EXPECT_EQ(at(f, 20, 20), 0xFFFFFFFFu);
    EXPECT_EQ(at(f, 29, 20), 0xFFFFFFFFu);
    EXPECT_EQ(at(f, 30, 20), 0xFF000000u) << "a line leaves out its last pixel";
    EXPECT_EQ(at(f, 20, 30), 0xFF00FFFFu);
    EXPECT_EQ(at(f, 42, 42), 0xFFFF00FFu);
    // Outside the first triangle, whose hypotenuse is x + y = 100; here 58 + 58 = 116.
    EXPECT_EQ(at(f, 58, 58), 0xFF000000u);
    EXPECT_EQ(at(f, 88, 42), 0xFF808080u);
    // Outside the second triangle, whose diagonal runs from (70, 40) to (90, 60); (72, 58) lies
    // below it.
    EXPECT_EQ(at(f, 72, 58), 0xFF000000u);
}

TEST_F(Device, ViewportLimitsClearsAndDraws) {
    // The viewport covers pixels 10..39 in x and 20..59 in y.
    dev().setViewport(10, 20, 30, 40);
    dev().clear(0xFF00FF00);
    // The quad is far larger than the viewport, so every pixel outside it shows whether drawing is
    // clipped there. With no texture bound, the texture coordinates do not matter.
    drawQuad(quad(0, 0, 100, 100, 0xFFFF0000, 0, 0, 0, 0));
    // Restored before reading, so the read-back covers the whole buffer.
    dev().setViewport(0, 0, kW, kH);
    auto f = frame();
    EXPECT_EQ(at(f, 10, 20), 0xFFFF0000u);
    EXPECT_EQ(at(f, 39, 59), 0xFFFF0000u);
    // The green clear was also limited, so outside pixels keep SetUp's black.
    EXPECT_EQ(at(f, 9, 20), 0xFF000000u);
    EXPECT_EQ(at(f, 40, 59), 0xFF000000u);
    EXPECT_EQ(at(f, 39, 60), 0xFF000000u);
}

TEST_F(Device, DrawsKeepTheirOrderAndStateAcrossTextAndTextureRelease) {
    // Overlapping draws with blending: order decides the result.
    dev().setAlphaBlend(true);
    dev().setBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    drawQuad(quad(10, 10, 30, 30, 0xFFFF0000));
    // Half-alpha blue over opaque red gives red 0xFF * (1 - 0x80/0xFF) = 0x7F and blue 0x80, as
    // the check at (20, 20) expects.
    drawQuad(quad(10, 10, 30, 30, 0x800000FF));

    // A texture released right after its draw: the draw still shows it.
    {
        auto green = texture(1, 1, {0xFF00FF00}, 0, "green.tga");
        dev().setTexture(green.get());
        drawQuad(quad(40, 10, 60, 30, 0xFFFFFFFF));
    }
    // Pure yellow is expected, showing no texture modulates this quad.
    drawQuad(quad(70, 10, 90, 30, 0xFFFFFF00));  // the released texture is no longer bound

    // Text leaves the caller's state alone: blending stays off for the next quad.
    auto font = dev().createFont("DejaVu Sans", 12);
    ASSERT_TRUE(font);
    dev().setAlphaBlend(false);
    dev().drawText(*font, 100, 100, 0xFFFFFFFF, "x", kTextNoClip);
    // With blending off, the quad's 0x20 alpha must not fade its blue.
    drawQuad(quad(100, 10, 120, 30, 0x200000FF));

    auto f = frame();
    EXPECT_TRUE(near(at(f, 20, 20), 0xFF7F0080));
    EXPECT_EQ(at(f, 50, 20), 0xFF00FF00u);
    EXPECT_EQ(at(f, 80, 20), 0xFFFFFF00u);
    // The back buffer keeps no alpha (as the desktop's format): the colour shows unblended.
    EXPECT_EQ(at(f, 110, 20), 0xFF0000FFu) << "unblended: the colour is written as it is";
}

// A font's atlas starts small and grows as glyphs arrive: text drawn before a growth (still
// waiting in a batch) and after it looks the same.
TEST_F(Device, TextLooksTheSameBeforeAndAfterItsAtlasGrows) {
    // A large size makes "Ag" ink span enough pixels for the comparison to mean something.
    auto font = dev().createFont("DejaVu Sans", 40);
    ASSERT_TRUE(font);
    dev().drawText(*font, 10, 10, 0xFFFFFFFF, "Ag", kTextNoClip);
    std::string every;
    // Every byte from 33 to 255, to force glyphs into the atlas until it has to grow.
    for (int c = 33; c < 256; ++c)
        every.push_back(static_cast<char>(c));
    dev().drawText(*font, 0, 2000, 0xFFFFFFFF, every.c_str(), kTextNoClip);  // off the buffer
    // The same text as at y = 10, drawn after the growth. Its 100x100 block is compared pixel for
    // pixel with the first.
    dev().drawText(*font, 10, 120, 0xFFFFFFFF, "Ag", kTextNoClip);
    auto f = frame();
    int ink = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(at(f, 10 + x, 10 + y), at(f, 10 + x, 120 + y)) << x << "," << y;
            ink += at(f, 10 + x, 10 + y) != 0xFF000000u;
        }
    }
    // Over 200 inked pixels rules out passing only because both blocks are empty.
    EXPECT_GT(ink, 200);
}

TEST_F(Device, TextLayoutOnItsAnchor) {
    auto font = dev().createFont("Arial", 40);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pixelHeight(), 40);
    // A zero pixel size yields no font.
    EXPECT_EQ(dev().createFont("Arial", 0), nullptr);

    struct Box {
        // Starts inverted (left > right, top > bottom), so a frame with no ink is recognisable.
        int left = kW, right = -1, top = kH, bottom = -1;
    };
    auto ink = [&](const std::vector<std::uint32_t>& f) {
        Box b;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (at(f, x, y) == 0xFF000000u)
                    continue;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        }
        return b;
    };
    // Liberation Sans at 40 px: ascent 36, descent 8 (its Windows metrics), so the cell is 44 high.
    dev().drawText(*font, 50, 100, 0xFFFFFFFF, "H", kTextNoClip);
    Box plain = ink(frame());
    // The glyph bottom lands on the baseline row: 100 + 36 - 1 = 135.
    EXPECT_EQ(plain.bottom, 100 + 36 - 1) << "baseline at top + ascent";
    EXPECT_GE(plain.left, 50);
    EXPECT_LE(plain.left, 54);

    dev().clear(0xFF000000);
    dev().drawText(*font, 50, 100, 0xFFFFFFFF, "H", kTextNoClip | kTextVCenter);
    Box vcentred = ink(frame());
    // Vertical centring moves the text up by half the 44-pixel cell, 22 rows.
    EXPECT_EQ(vcentred.bottom, plain.bottom - 22);
    EXPECT_EQ(vcentred.left, plain.left);

    dev().clear(0xFF000000);
    dev().drawText(*font, 160, 100, 0xFFFFFFFF, "HHH", kTextNoClip | kTextCenter);
    Box centred = ink(frame());
    // The middle of the inked box of "HHH" must lie within 2 pixels of x = 160.
    EXPECT_NEAR((centred.left + centred.right) / 2.0, 160.0, 2.0);
    EXPECT_EQ(centred.bottom, plain.bottom);
}

TEST(DeviceLife, FullscreenDeviceIsLostWhileMinimisedAndNeedsReset) {
    REQUIRE_DISPLAY();
    realtest::Screen screen;
    // 16-bit back buffer in fullscreen at 320x200.
    ASSERT_TRUE(screen.open(320, 200, true, BufferFormat::R5G6B5)) << screen.error;
    GlDevice& dev = *screen.device;
    EXPECT_EQ(dev.backBufferWidth(), 320);
    EXPECT_EQ(dev.backBufferHeight(), 200);
    screen.window->pumpEvents();
    EXPECT_EQ(dev.state(), DeviceState::Ok);

    // The 16-bit back buffer keeps 5 bits of red.
    dev.clear(0xFF0F0000);
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(dev.readPixels(px));
    EXPECT_NE(px[0], 0xFF0F0000u);
    EXPECT_TRUE(near(px[0], 0xFF0F0000, 8));
    dev.setVsync(false);
    EXPECT_TRUE(dev.present());

    // Pushes a window event carrying this window's ID and pumps it, so the window and device react
    // as they would to one from the system.
    auto windowEvent = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(screen.window->handle());
        e.window.event = what;
        SDL_PushEvent(&e);
        screen.window->pumpEvents();
    };
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(screen.window->minimised());
    EXPECT_EQ(dev.state(), DeviceState::Lost);
    EXPECT_FALSE(dev.present());
    PresentParameters params{false, 320, 200, BufferFormat::R5G6B5};
    // While minimised the device stays Lost and reset fails.
    EXPECT_FALSE(dev.reset(params)) << "no reset while still minimised";
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(dev.state(), DeviceState::NeedsReset);
    // Asked twice to show that querying the state does not move it on.
    EXPECT_EQ(dev.state(), DeviceState::NeedsReset);
    // A reset may also change the back buffer size; 400x300 is then reported.
    params.backBufferWidth = 400;
    params.backBufferHeight = 300;
    EXPECT_TRUE(dev.reset(params));
    EXPECT_EQ(dev.state(), DeviceState::Ok);
    EXPECT_EQ(dev.backBufferWidth(), 400);
    EXPECT_TRUE(dev.present());
    screen.close();
}

TEST(DeviceLife, FullscreenBackBufferIsScaledToFitWithItsAspectKept) {
    REQUIRE_DISPLAY();
    realtest::Screen screen;
    ASSERT_TRUE(screen.open(320, 200, true)) << screen.error;
    GlDevice& dev = *screen.device;
    dev.setVsync(false);
    int dw = 0;
    int dh = 0;
    // Up to 100 tries 10 ms apart, waiting for the fullscreen drawable to reach the expected
    // desktop size.
    for (int i = 0; i < 100 && dw != 1280; ++i) {  // the desktop of the virtual screen: 1280 x 1024
        SDL_Delay(10);
        screen.window->pumpEvents();
        screen.window->drawableSize(dw, dh);
    }
    ASSERT_EQ(dw, 1280);
    ASSERT_EQ(dh, 1024);
    dev.beginScene();
    dev.clear(0xFFFF0000);
    std::array<Vertex, 4> corner = quad(0, 0, 10, 10, 0xFF0000FF);
    dev.draw(Primitive::TriangleFan, 2, corner.data());
    dev.endScene();
    ASSERT_TRUE(dev.present());

    // What the screen shows, taken from the X server: 320 x 200 scaled by 4 to 1280 x 800, centred
    // between 112-row bars.
    std::string shot = std::string(VELMORA_ARTEFACT_DIR) + "/platform_real_fullscreen.png";
    // The test is skipped, not failed, when no screenshot can be taken.
    if (std::system(("import -window root " + shot + " >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "ImageMagick's import cannot take the screenshot";
    }
    int sw = 0;
    int sh = 0;
    int channels = 0;
    // stbi_image_free runs on every early ASSERT return. Three channels are requested, so each
    // pixel is 3 bytes.
    std::unique_ptr<stbi_uc, void (*)(void*)> rgb(stbi_load(shot.c_str(), &sw, &sh, &channels, 3),
                                                  stbi_image_free);
    ASSERT_TRUE(rgb);
    ASSERT_EQ(sw, dw);
    ASSERT_EQ(sh, dh);
    // Packs one screenshot pixel as 0xRRGGBB for comparison.
    auto pixel = [&](int x, int y) {
        const stbi_uc* p = rgb.get() + (static_cast<std::size_t>(y) * sw + x) * 3;
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    };
    EXPECT_EQ(pixel(640, 50), 0x000000u) << "top bar";
    EXPECT_EQ(pixel(640, 111), 0x000000u);
    EXPECT_EQ(pixel(640, 1000), 0x000000u) << "bottom bar";
    EXPECT_EQ(pixel(640, 500), 0xFF0000u);
    EXPECT_EQ(pixel(1279, 500), 0xFF0000u) << "full width";
    // Scale min(1280 / 320, 1024 / 200) = 4 makes the blue 10x10 corner 40x40 below the 112-row
    // bar, so (10, 120) falls inside it, proving the image is not flipped.
    EXPECT_EQ(pixel(10, 120), 0x0000FFu) << "the back buffer's top-left corner, right way up";
    EXPECT_EQ(pixel(10, 900), 0xFF0000u);
    screen.close();
}

TEST(DeviceLife, WindowedDeviceStaysOkAndTheWindowReportsQuit) {
    REQUIRE_DISPLAY();
    realtest::Screen screen;
    ASSERT_TRUE(screen.open(200, 100, false)) << screen.error;
    int w = 0;
    int h = 0;
    screen.window->drawableSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(screen.window->handle());
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&e);
    // A minimised window still pumps to true, and a windowed device stays Ok, unlike the
    // fullscreen one.
    EXPECT_TRUE(screen.window->pumpEvents());
    EXPECT_EQ(screen.device->state(), DeviceState::Ok);

    // Interrupting the program asks it to quit like the close box does.
    std::raise(SIGINT);
    EXPECT_FALSE(screen.window->pumpEvents());
    EXPECT_FALSE(screen.window->pumpEvents()) << "a quit request stays";

    // Textures and fonts may outlive their device; releasing them then is harmless.
    auto font = screen.device->createFont("DejaVu Sans", 10);
    std::string path = fixtures::tempPath("late.tga");
    fixtures::writeFile(path, fixtures::tga(1, 1, 32, {0xFFFFFFFF}, false, false));
    auto texture = screen.device->loadTexture(path, 0);
    ASSERT_TRUE(font);
    ASSERT_TRUE(texture);
    screen.device->setTexture(texture.get());
    std::array<Vertex, 4> q = quad(0, 0, 5, 5, 0xFFFFFFFF);
    screen.device->draw(Primitive::TriangleFan, 2, q.data());
    // The screen is closed first, so the texture and font are released only after their device is
    // gone.
    screen.close();
    texture.reset();
    font.reset();
}

TEST(DeviceLife, CreationFailuresAreReported) {
    std::string error;
    // A zero width fails window creation and leaves an error message.
    EXPECT_EQ(SdlWindow::create("x", 0, 100, false, error), nullptr);
    EXPECT_FALSE(error.empty());

    GlGraphicsSystem system;
    realtest::NotSdlWindow other;
    // A device can only be made for the window kind the graphics system expects. Given a
    // realtest::NotSdlWindow it returns null and sets lastError.
    EXPECT_EQ(system.createDevice(other, PresentParameters{}, 10, 10), nullptr);
    EXPECT_FALSE(system.lastError().empty());
}

}  // namespace
