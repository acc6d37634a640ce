// The renderer on the real drawing device under the X server: what lands on screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/real/GlDevice.h"
#include "platform/real/SdlWindow.h"
#include "render/GraphicsDevice.h"
#include "render/Menu.h"
#include "render/Sprite.h"
#include "render/TextWriter.h"

namespace {

// The window and the back buffer are both 160 x 120, and `at` reads the pixels back as rows of
// exactly kWidth values, so the two sizes must stay equal.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// Colours are packed with alpha in the top byte. `at` forces that byte to 0xFF, so these constants
// match whatever alpha the device returns.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// A 24-bit bottom-up BMP of w x h whose left half is red and right half blue.
void writeHalvesBmp(const std::string& path, int w, int h) {
    // Each BMP row is padded to a multiple of four bytes. For w = 9, 27 bytes become (27 + 3) & ~3
    // = 28; for w = 8, 24 stays 24.
    const int rowBytes = (w * 3 + 3) & ~3;
    const int imageBytes = rowBytes * h;
    // The 14-byte file header and the 40-byte info header come before the pixels. The zero fill
    // leaves the compression and palette fields at zero.
    std::vector<unsigned char> file(54 + imageBytes, 0);
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    // The offsets follow the BMP layout: file size, pixel offset, info header size, width, height,
    // planes, bits per pixel and image size. The height is positive, so the rows run bottom-up.
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    file[26] = 1;
    file[28] = 24;
    put32(34, static_cast<std::uint32_t>(imageBytes));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &file[54 + y * rowBytes + x * 3];  // B, G, R
            // Every row is the same, so the bottom-up order does not matter. For w = 9, w / 2 = 4
            // gives red columns 0..3 and blue columns 4..8.
            if (x < w / 2) {
                p[2] = 0xFF;
            } else {
                p[0] = 0xFF;
            }
        }
    }
    // The temporary stream is flushed and closed at the end of this statement, before any sprite
    // loads the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

class RealDeviceTest : public ::testing::Test {
  protected:
    // Without a display the test is skipped from SetUp. TearDown still runs, finds the members
    // empty and dir unset, and does nothing harmful.
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no DISPLAY is set";
        std::string error;
        window = platform::SdlWindow::create("render test", kWidth, kHeight, false, error);
        ASSERT_NE(window, nullptr) << error;
        system = std::make_unique<platform::GlGraphicsSystem>();
        graphics = std::make_unique<render::GraphicsDevice>(*system);
        graphics->setup(*window, false, kWidth, kHeight);
        ASSERT_TRUE(graphics->create()) << system->lastError();
        // The tests need the concrete device for setVsync and readPixels, and reach it through
        // this cast.
        gl = dynamic_cast<platform::GlDevice*>(graphics->device());
        ASSERT_NE(gl, nullptr);
        gl->setVsync(false);
        // Point filtering keeps each texel's colour unblended, so pixels next to the red/blue
        // border still match kRed or kBlue exactly.
        graphics->textureFilter = platform::Filter::Point;

        // The process id keeps concurrent test runs from sharing one directory.
        dir = std::filesystem::temp_directory_path() / ("velmora-render-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        writeHalvesBmp((dir / "halves.bmp").string(), 8, 8);
        writeHalvesBmp((dir / "odd.bmp").string(), 9, 9);
    }
    void TearDown() override {
        // Textures and fonts before the device, the device before the window.
        sprites.clear();
        fonts.clear();
        graphics.reset();
        system.reset();
        window.reset();
        // dir is still empty when SetUp stopped before setting it, and then there is nothing to
        // remove.
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    // The fixture owns each sprite, so it outlives the frame it is drawn in and is released in
    // TearDown before the device. A failed load is flagged, but the sprite is still returned.
    render::Sprite& sprite(const char* file) {
        sprites.push_back(std::make_unique<render::Sprite>());
        sprites.back()->setDevice(graphics->device());
        EXPECT_TRUE(sprites.back()->load((dir / file).string(), 0));
        return *sprites.back();
    }
    // The pixels are read before endScene and present, so they are those of the frame just drawn.
    // The frame is then closed, so the next beginFrame starts a new one.
    std::vector<std::uint32_t> frame() {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(gl->readPixels(pixels));
        graphics->endScene();
        graphics->present();
        return pixels;
    }
    static std::uint32_t at(const std::vector<std::uint32_t>& p, int x, int y) {
        // Pixels are stored row by row: pixel (x, y) sits at index y * 160 + x.
        return p[static_cast<std::size_t>(y) * kWidth + x] | 0xFF000000u;
    }

    std::unique_ptr<platform::SdlWindow> window;
    std::unique_ptr<platform::GlGraphicsSystem> system;
    std::unique_ptr<render::GraphicsDevice> graphics;
    platform::GlDevice* gl = nullptr;
    std::vector<std::unique_ptr<render::Sprite>> sprites;
    std::vector<std::unique_ptr<render::TextWriter>> fonts;
    std::filesystem::path dir;
};

// A 9 x 9 sprite centred on 40 starts at 40 - 9 / 2 = 36 and covers eight pixels, 36..43. The loop
// checks row 40 and column 40 from 34 to 45.
TEST_F(RealDeviceTest, CentredOddSpriteCoversOnePixelLessAndMirroringFlips) {
    render::Sprite& odd = sprite("odd.bmp");
    render::Sprite& halves = sprite("halves.bmp");
    graphics->beginFrame(kWhite);
    odd.draw(40, 40, true, kWhite);              // 9 x 9 centred: 36..43
    halves.draw(80, 20, false, kWhite);          // red 80..83, blue 84..87
    halves.drawMirrored(80, 40, false, kWhite);  // blue 80..83, red 84..87
    const auto p = frame();
    for (int x = 34; x <= 45; ++x) {
        const bool inside = x >= 36 && x <= 43;
        EXPECT_EQ(at(p, x, 40) != kWhite, inside) << "x=" << x;
        EXPECT_EQ(at(p, 40, x) != kWhite, inside) << "y=" << x;
    }
    // Row 23 lies inside the 8 px tall draws at y 20, and row 43 inside those at y 40. x 81 and x
    // 86 fall inside the left and right halves.
    EXPECT_EQ(at(p, 81, 23), kRed);
    EXPECT_EQ(at(p, 86, 23), kBlue);
    EXPECT_EQ(at(p, 81, 43), kBlue);
    EXPECT_EQ(at(p, 86, 43), kRed);
}

TEST_F(RealDeviceTest, RepeatsWrapUntilAPanelBodyTurnsMirroringOnForGood) {
    render::Sprite& halves = sprite("halves.bmp");
    // 32 px with extent 2 over the 8 px image shows it twice at twice its size: the third
    // quarter is red when wrapping and blue when mirrored.
    auto repeat = [&] { halves.drawQuad(0, 0, 32, 0, 32, 4, 0, 4, kWhite, 2.0f, 1.0f); };

    // u runs from 0 to 2 across 32 px. x = 4 is u 0.25, which is red. x = 20 is u 1.25: wrapping
    // takes it to 0.25 (red), mirroring to 0.75 (blue).
    graphics->beginFrame(kWhite);
    repeat();
    auto p = frame();
    EXPECT_EQ(at(p, 4, 2), kRed);
    EXPECT_EQ(at(p, 20, 2), kRed);

    // Drawing the menu's body with this image switches the address mode to mirroring, and nothing
    // later in the frame sets it back.
    render::Menu menu;
    menu.setPosition(100, 60);
    menu.setSize(40, 40);
    menu.setBodyImage(&halves);
    graphics->beginFrame(kWhite);
    menu.draw();
    repeat();
    p = frame();
    EXPECT_EQ(at(p, 4, 2), kRed);
    EXPECT_EQ(at(p, 20, 2), kBlue);

    // Still mirrored in the next frame: the frame start leaves address modes alone.
    graphics->beginFrame(kWhite);
    repeat();
    p = frame();
    EXPECT_EQ(at(p, 20, 2), kBlue);
}

TEST_F(RealDeviceTest, TextIsAnchoredOnThePoint) {
    fonts.push_back(std::make_unique<render::TextWriter>());
    render::TextWriter& font = *fonts.back();
    font.create("Arial", 16, graphics->device());
    ASSERT_TRUE(font.hasFont());
    graphics->beginFrame(kWhite);
    // TextWriter truncates 40.7 to 40, so the ink starts at 40 plus at most a few pixels of side
    // bearing.
    font.draw(40.7f, 30.2f, 0xFF000000, "MMMM", false);
    font.draw(80.0f, 80.0f, 0xFF000000, "MMMM", true);
    const auto p = frame();
    // Bounding boxes of the dark pixels of each line.
    auto box = [&](int y0, int y1, int& left, int& right, int& top, int& bottom) {
        left = kWidth, right = -1, top = kHeight, bottom = -1;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The text is black on white, so a low blue byte marks a dark pixel. Rows 0..54
                // hold the first line and rows 55..119 the centred one.
                if ((at(p, x, y) & 0xFF) < 0x80) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        }
    };
    int l, r, t, b;
    box(0, 55, l, r, t, b);
    ASSERT_GE(r, 0) << "left-aligned text not drawn";
    EXPECT_GE(l, 40);
    EXPECT_LE(l, 43);  // starts at x (plus the glyph's side bearing)
    // The vertical middle of the ink sits within 3 px of y for both lines, so text is anchored
    // vertically on the point as well.
    EXPECT_LE(std::abs((t + b) / 2 - 30), 3);
    box(55, kHeight, l, r, t, b);
    ASSERT_GE(r, 0) << "centred text not drawn";
    EXPECT_LE(std::abs((l + r) / 2 - 80), 2);
    EXPECT_LE(std::abs((t + b) / 2 - 80), 3);
}

TEST_F(RealDeviceTest, MenuItemsShowTheirHotColours) {
    render::Sprite& halves = sprite("halves.bmp");
    render::Menu menu;
    menu.setPosition(0, 0);
    menu.setSize(kWidth, kHeight);
    render::MenuItem* a = menu.addItem(10, 10, 30, 20, 0, 0, &halves, nullptr, 0xFF00FF00, kWhite, "");
    menu.addItem(50, 10, 30, 20, 0, 0, &halves, nullptr, 0xFF00FF00, kWhite, "");
    // The hit test at (20, 20) is what leaves the first item hot for the draw that follows.
    ASSERT_EQ(menu.hitTest(20, 20), a);
    graphics->beginFrame(kWhite);
    menu.draw();
    const auto p = frame();
    // The 8 px image repeats from each item's left edge: red 10..13, blue 14..17, ...
    // Hot: untinted. Normal: tinted green, which turns both red and blue black.
    EXPECT_EQ(at(p, 11, 20), kRed);
    EXPECT_EQ(at(p, 15, 20), kBlue);
    // A green tint on pure red or pure blue leaves only black.
    EXPECT_EQ(at(p, 51, 20), 0xFF000000u);
    EXPECT_EQ(at(p, 55, 20), 0xFF000000u);
    EXPECT_EQ(at(p, 5, 5), kWhite);  // no body image: nothing behind the items
}

}  // namespace
