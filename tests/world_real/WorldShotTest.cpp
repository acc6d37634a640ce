// A battlefield drawn through the real OpenGL device with the default theme, read back and
// compared with the theme's own texels at chosen screen points. The frame is kept as
// worldshot.png (and the battlefield as worldshot.bfd) beside the test binary.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/GraphicsTheme.h"
#include "platform/real/GlDevice.h"
#include "platform/real/ImageFile.h"
#include "platform/real/SdlWindow.h"
#include "render/GraphicsDevice.h"
#include "render/Sprite.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
// The camera sits right of the world's left edge and above the ground, so an x or y offset
// taken with the wrong sign, or not at all, moves everything off its expected pixels.
constexpr int kCamX = 300;
constexpr int kCamY = -500;
constexpr std::uint32_t kSky = 0xFF5A8CD2u;

const std::string kDataDir = VELMORA_DATA_DIR;
const std::string kArtefactDir = VELMORA_ARTEFACT_DIR;

// Overlay slots of the default theme used by the fixture: one behind the terrain, two in front.
constexpr int kBackOverlaySlot = 1;
constexpr int kFrontOverlayOverHill = 3;
constexpr int kFrontOverlayUnderGround = 4;

struct Shot {
    std::vector<std::uint32_t> argb;
    int width = 0;
    std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y * width + x)]; }
};

bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance)
            return false;
    }
    return true;
}

int wrap(int value, int size) {
    return ((value % size) + size) % size;
}

std::uint32_t texel(const platform::ImageData& img, int u, int v) {
    return img.argb[static_cast<std::size_t>(wrap(v, img.height) * img.width + wrap(u, img.width))];
}

std::string hex(std::uint32_t argb) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%08X", argb);
    return text;
}

bool opaque(std::uint32_t argb) {
    return (argb >> 24) != 0;
}

// The pixel shows one of the opaque texels around (u, v) (repeating the image): a pixel centre
// may round onto either neighbour of the texel it lies over.
testing::AssertionResult showsTexel(const Shot& shot, int sx, int sy, const platform::ImageData& img, int u,
                                    int v) {
    const std::uint32_t pixel = shot.at(sx, sy);
    for (int dv = -1; dv <= 1; ++dv) {
        for (int du = -1; du <= 1; ++du) {
            const std::uint32_t t = texel(img, u + du, v + dv);
            if (opaque(t) && near(pixel, t, 3))
                return testing::AssertionSuccess();
        }
    }
    return testing::AssertionFailure() << "pixel (" << sx << ", " << sy << ") is " << hex(pixel)
                                       << ", texel (" << u << ", " << v << ") is " << hex(texel(img, u, v));
}

// A texel inside [u0, u1) x [v0, v1) whose whole 3 x 3 neighbourhood is opaque, so the pixel
// over it can only show this image's colours.
std::optional<std::pair<int, int>> solidTexel(const platform::ImageData& img, int u0, int v0, int u1,
                                              int v1) {
    for (int v = std::max(v0, 1); v < std::min(v1, img.height - 1); ++v) {
        for (int u = std::max(u0, 1); u < std::min(u1, img.width - 1); ++u) {
            bool all = true;
            for (int dv = -1; dv <= 1 && all; ++dv)
                for (int du = -1; du <= 1 && all; ++du)
                    all = opaque(texel(img, u + du, v + dv));
            if (all)
                return std::make_pair(u, v);
        }
    }
    return std::nullopt;
}

void savePng(const Shot& shot, int height, const std::string& path) {
    std::vector<std::uint8_t> rgba(shot.argb.size() * 4);
    for (std::size_t i = 0; i < shot.argb.size(); ++i) {
        rgba[i * 4 + 0] = (shot.argb[i] >> 16) & 0xFF;
        rgba[i * 4 + 1] = (shot.argb[i] >> 8) & 0xFF;
        rgba[i * 4 + 2] = shot.argb[i] & 0xFF;
        rgba[i * 4 + 3] = 0xFF;
    }
    stbi_write_png(path.c_str(), shot.width, height, 4, rgba.data(), shot.width * 4);
}

// The fixture, in world pixels (screen = world - camera):
//  - a solid ground slab 0..1600 x -200..0 of two triangles, texture 0, grass along its top edge;
//  - a hill behind the soldiers (fake) with its apex at (700, -380), texture 2;
//  - a solid wedge left of the view whose tip reaches 30 pixels into it, texture 1;
//  - a solid triangle wholly left of the view, texture 1, which must not show;
//  - a background overlay standing half in the ground, a foreground overlay over the hill and
//    one half sunk in the ground; a flag on the ground in front of the hill.
void writeFixture(const std::string& path) {
    world::Terrain terrain;
    world::OverlayList background;
    world::OverlayList foreground;
    world::MapObjects objects;
    auto* a = terrain.addVertex(0, -200);
    auto* b = terrain.addVertex(1600, -200);
    auto* c = terrain.addVertex(0, 0);
    auto* d = terrain.addVertex(1600, 0);
    terrain.addPolygon(a, b, c, 0)->grass = true;
    terrain.addPolygon(b, d, c, 0);
    auto* hill = terrain.addPolygon(terrain.addVertex(500, -200), terrain.addVertex(700, -380),
                                    terrain.addVertex(900, -200), 2);
    hill->state = world::kStateFake;
    terrain.addPolygon(terrain.addVertex(200, -330), terrain.addVertex(200, -250),
                       terrain.addVertex(330, -290), 1);
    terrain.addPolygon(terrain.addVertex(50, -450), terrain.addVertex(250, -450),
                       terrain.addVertex(150, -350), 1);
    background.add(420, -200, kBackOverlaySlot, 0xFFFFFFFFu);
    foreground.add(700, -260, kFrontOverlayOverHill, 0xFFFFFFFFu);
    foreground.add(800, -190, kFrontOverlayUnderGround, 0xFFFFFFFFu);
    objects.addFlag(600, -200);
    world::BattlefieldSettings settings;
    settings.backgroundColour = kSky;
    settings.weatherType = 0;
    settings.themeDirectory = "Graphics/default";
    ASSERT_TRUE(world::saveBattlefield(path, terrain, background, foreground, objects, settings));
}

class WorldShot : public testing::Test {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no DISPLAY is set";
        std::string error;
        window_ = platform::SdlWindow::create("Velmora world test", kW, kH, false, error);
        ASSERT_TRUE(window_) << error;
        graphics_ = std::make_unique<render::GraphicsDevice>(system_);
        graphics_->setup(*window_, false, kW, kH);
        // Point sampling, so that a pixel shows a texel of its image and not a blend of two.
        graphics_->textureFilter = platform::Filter::Point;
        ASSERT_TRUE(graphics_->create()) << system_.lastError();
        device_ = dynamic_cast<platform::GlDevice*>(graphics_->device());
        ASSERT_NE(device_, nullptr);
    }
    void TearDown() override {
        // Textures before their device, the device before its window.
        theme_.release();
        flag_.release();
        graphics_.reset();
        window_.reset();
    }

    platform::GlGraphicsSystem system_;
    std::unique_ptr<platform::SdlWindow> window_;
    std::unique_ptr<render::GraphicsDevice> graphics_;
    platform::GlDevice* device_ = nullptr;
    app::GraphicsTheme theme_;
    render::Sprite flag_;
};

TEST_F(WorldShot, DefaultThemeBattlefieldUnderCamera) {
    const std::string fixture = kArtefactDir + "/worldshot.bfd";
    writeFixture(fixture);
    ASSERT_FALSE(HasFatalFailure());

    world::Terrain terrain;
    world::OverlayList background;
    world::OverlayList foreground;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    ASSERT_EQ(world::loadBattlefield(fixture, terrain, background, foreground, objects, settings),
              world::kLoadOk);
    ASSERT_EQ(terrain.polygonCount(), 5);
    ASSERT_EQ(settings.backgroundColour, kSky);
    for (auto* list : {&background, &foreground}) {
        list->viewWidth = kW;
        list->viewHeight = kH;
    }
    terrain.viewWidth = objects.viewWidth = kW;
    terrain.viewHeight = objects.viewHeight = kH;

    // The theme the battlefield names, from the generated data tree.
    theme_.setDevice(device_);
    ASSERT_TRUE(theme_.setDirectory(kDataDir + "/" + settings.themeDirectory));
    theme_.loadGraphicsTheme();
    for (const auto& t : theme_.textures)
        ASSERT_NE(t.texture(), nullptr) << theme_.directory();
    flag_.setDevice(device_);
    ASSERT_TRUE(flag_.load(kDataDir + "/Graphics/flag.bmp", app::kKeyWhite));
    terrain.setImages(theme_.textures.data(), theme_.overlays.data());
    background.setImages(theme_.overlays.data());
    foreground.setImages(theme_.overlays.data());
    objects.flagImage = &flag_;

    // The world's layers in the order of a battle frame (no soldiers, no effects).
    graphics_->beginFrame(settings.backgroundColour);
    background.draw(kCamX, kCamY);
    terrain.drawBack(*device_, kCamX, kCamY);
    objects.drawFlags(kCamX, kCamY, [](const battle::Army&) { return 0xFFFF0000u; });
    foreground.draw(kCamX, kCamY);
    terrain.drawFront(*device_, false, kCamX, kCamY);
    graphics_->endScene();

    Shot shot;
    shot.width = device_->backBufferWidth();
    ASSERT_EQ(shot.width, kW);
    ASSERT_EQ(device_->backBufferHeight(), kH);
    ASSERT_TRUE(device_->readPixels(shot.argb));
    savePng(shot, kH, kArtefactDir + "/worldshot.png");
    graphics_->present();

    // Expected colours come from the same files, decoded with the keys the game uses.
    const std::string themeDir = kDataDir + "/" + settings.themeDirectory;
    platform::ImageData tex[3], grass, backOverlay, overHill, underGround, flag;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(platform::readImageFile(themeDir + "/texture" + std::to_string(i) + ".bmp", 0, tex[i]));
    auto overlayFile = [&](int slot) {
        char name[16];
        std::snprintf(name, sizeof name, "/ov%02d.bmp", slot);
        return themeDir + name;
    };
    ASSERT_TRUE(platform::readImageFile(overlayFile(world::kGrassImageSlot), app::kKeyWhite, grass));
    ASSERT_TRUE(platform::readImageFile(overlayFile(kBackOverlaySlot), app::kKeyWhite, backOverlay));
    ASSERT_TRUE(platform::readImageFile(overlayFile(kFrontOverlayOverHill), app::kKeyWhite, overHill));
    ASSERT_TRUE(platform::readImageFile(overlayFile(kFrontOverlayUnderGround), app::kKeyWhite, underGround));
    ASSERT_TRUE(platform::readImageFile(kDataDir + "/Graphics/flag.bmp", app::kKeyWhite, flag));

    // Terrain texels follow the world position: texel (world x, world y) of the texture.
    auto showsTerrain = [&](int sx, int sy, int slot) {
        return showsTexel(shot, sx, sy, tex[slot], sx + kCamX, sy + kCamY);
    };

    // Sky: the clear colour, also where the off-view triangle would land if the camera's x were
    // ignored (150, 120) or taken with the wrong sign (450, 120).
    for (auto [sx, sy] : {std::pair{320, 20}, {150, 120}, {450, 120}, {630, 250}, {5, 100}})
        EXPECT_TRUE(near(shot.at(sx, sy), kSky, 1)) << sx << ", " << sy << ": " << hex(shot.at(sx, sy));

    // Solid ground below the grass strip (screen rows 311 on), the hill behind, and the wedge
    // tip that reaches into the view from outside.
    for (auto [sx, sy] : {std::pair{320, 420}, {20, 470}, {630, 330}, {100, 400}})
        EXPECT_TRUE(showsTerrain(sx, sy, 0)) << "ground at " << sx << ", " << sy;
    EXPECT_TRUE(showsTerrain(400, 200, 2)) << "hill";
    EXPECT_TRUE(showsTerrain(5, 210, 1)) << "wedge tip";
    EXPECT_FALSE(near(shot.at(5, 210), kSky, 8));

    // Grass strip: from 9 pixels above the slab's top edge (screen y 300) to 11 below, the
    // fringe repeated along the edge from the slab's left corner (screen x -300).
    const int stripTop = 300 - 9;
    const int grassStart = wrap(160 + 300, grass.width);
    auto grassTexel = solidTexel(grass, grassStart, 0, std::min(grass.width, grassStart + 40), 20);
    ASSERT_TRUE(grassTexel);
    {
        const int sx = grassTexel->first - grassStart + 160;
        const int sy = stripTop + grassTexel->second;
        ASSERT_LT(sx, 200);  // left of the hill and the flag
        EXPECT_TRUE(showsTexel(shot, sx, sy, grass, sx + 300, sy - stripTop));
        const std::uint32_t p = shot.at(sx, sy);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        EXPECT_TRUE(g > r && g > b) << "grass pixel " << hex(p);
    }

    // A centred overlay's top-left corner on screen.
    auto corner = [](float wx, float wy, const platform::ImageData& img) {
        return std::pair{static_cast<int>(wx) - kCamX - img.width / 2,
                         static_cast<int>(wy) - kCamY - img.height / 2};
    };

    // Background overlay: shows against the sky, hidden where the ground covers it.
    {
        auto [ox, oy] = corner(420, -200, backOverlay);
        auto above = solidTexel(backOverlay, 0, 0, backOverlay.width, 285 - oy);
        ASSERT_TRUE(above);
        EXPECT_TRUE(
            showsTexel(shot, ox + above->first, oy + above->second, backOverlay, above->first, above->second))
            << "background overlay in the sky";
        auto below = solidTexel(backOverlay, 0, 313 - oy, backOverlay.width, backOverlay.height);
        ASSERT_TRUE(below) << "the background overlay must reach into the ground";
        const int sx = ox + below->first, sy = oy + below->second;
        EXPECT_TRUE(showsTerrain(sx, sy, 0)) << "front terrain over the background overlay";
        EXPECT_FALSE(showsTexel(shot, sx, sy, backOverlay, below->first, below->second));
    }

    // Foreground overlay over the hill (back terrain drawn first).
    {
        auto [ox, oy] = corner(700, -260, overHill);
        auto t = solidTexel(overHill, 0, 0, overHill.width, overHill.height);
        ASSERT_TRUE(t);
        const int sx = ox + t->first, sy = oy + t->second;
        ASSERT_TRUE(terrain.findAnyPolygonAt(static_cast<float>(sx + kCamX), static_cast<float>(sy + kCamY)));
        EXPECT_TRUE(showsTexel(shot, sx, sy, overHill, t->first, t->second))
            << "foreground overlay over the hill";
        EXPECT_FALSE(showsTerrain(sx, sy, 2));
    }

    // Foreground overlay sunk in the ground: the front terrain covers its lower part.
    {
        auto [ox, oy] = corner(800, -190, underGround);
        auto t = solidTexel(underGround, 0, 313 - oy, underGround.width, underGround.height);
        ASSERT_TRUE(t) << "the foreground overlay must reach into the ground";
        const int sx = ox + t->first, sy = oy + t->second;
        EXPECT_TRUE(showsTerrain(sx, sy, 0)) << "front terrain over the foreground overlay";
        EXPECT_FALSE(showsTexel(shot, sx, sy, underGround, t->first, t->second));
    }

    // The neutral flag stands on its point untinted, in front of the hill.
    {
        const int ox = 600 - flag.width / 2 - kCamX;
        const int oy = -200 - flag.height - kCamY;
        auto t = solidTexel(flag, 0, 0, flag.width, 288 - oy);
        ASSERT_TRUE(t);
        const int sx = ox + t->first, sy = oy + t->second;
        EXPECT_TRUE(showsTexel(shot, sx, sy, flag, t->first, t->second)) << "flag";
        EXPECT_FALSE(near(shot.at(sx, sy), kSky, 8));
    }
}

}  // namespace
