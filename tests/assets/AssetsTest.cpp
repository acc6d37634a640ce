/*
 * Checks how shell::GameAssets loads and releases its sprite and font slots, using a fake draw
 * device that writes every texture load, font creation and release to one shared log.
 * LoggingSystem hands out LoggingDevice objects. These wrap each fake texture and font so that its
 * destructor appends a release entry, and each test compares the log, or the slots themselves,
 * with the expected result. The fixture calls graphics.setup before each test, and load() runs
 * loadAllAssets with the fixture's graphics, input and window. The last two tests check
 * GraphicsTheme's directory and path length limits without the fixture.
 */
#include "shell/Assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedInput.h"

namespace pt = platform::testing;
using Log = std::vector<std::string>;

namespace {

// Textures and fonts that note their own release, so release order can be checked.
struct LoggedTexture : pt::FakeTexture {
    // Copies path, colour key and size from the plain fake. Holding the log through a shared_ptr
    // keeps it alive for as long as any texture can still write a release entry.
    LoggedTexture(const pt::FakeTexture& t, std::shared_ptr<Log> log)
        : pt::FakeTexture(t.path, t.colourKey, t.w, t.h), log(std::move(log)) {}
    // Only this wrapper writes release entries, so the order of these entries is the order in
    // which the slots drop their textures.
    ~LoggedTexture() override { log->push_back("release:" + path); }
    std::shared_ptr<Log> log;
};

struct LoggedFont : pt::FakeFont {
    LoggedFont(const pt::FakeFont& f, std::shared_ptr<Log> log)
        : pt::FakeFont(f.face, f.height), log(std::move(log)) {}
    ~LoggedFont() override { log->push_back("release-font:" + face); }
    std::shared_ptr<Log> log;
};

struct LoggingDevice : pt::RecordingDevice {
    std::shared_ptr<Log> log;
    explicit LoggingDevice(std::shared_ptr<Log> l) : log(std::move(l)) {}
    // Logs every attempt, adding " (missing)" when the base device returns null for a name in
    // missingImages. That null is passed on, so the slot stays empty. Otherwise the plain fake is
    // copied into a LoggedTexture and dropped at return without logging.
    std::unique_ptr<platform::Texture> loadTexture(const std::string& path, std::uint32_t key) override {
        auto plain = pt::RecordingDevice::loadTexture(path, key);
        log->push_back("load:" + path + (plain ? "" : " (missing)"));
        if (!plain)
            return nullptr;
        return std::make_unique<LoggedTexture>(static_cast<pt::FakeTexture&>(*plain), log);
    }
    // Logs the face and height before the null check, so a missing face still appears in the font
    // order, with no marker.
    std::unique_ptr<platform::Font> createFont(const std::string& face, int height) override {
        auto plain = pt::RecordingDevice::createFont(face, height);
        log->push_back("font:" + face + " " + std::to_string(height));
        if (!plain)
            return nullptr;
        return std::make_unique<LoggedFont>(static_cast<pt::FakeFont&>(*plain), log);
    }
};

struct LoggingSystem : pt::RecordingSystem {
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::set<std::string> missingImages;
    std::set<std::string> missingFaces;
    int devicesCreated = 0;
    // Returns null while createSucceeds is false. The missing sets are copied into each device
    // only when it is created, so later edits to the system's sets do not reach an existing
    // device; a test must edit lastDevice instead.
    std::unique_ptr<platform::DrawDevice> createDevice(platform::Window&, const platform::PresentParameters&,
                                                       int, int) override {
        if (!createSucceeds)
            return nullptr;
        ++devicesCreated;
        auto device = std::make_unique<LoggingDevice>(log);
        device->missingImages = missingImages;
        device->missingFaces = missingFaces;
        lastDevice = device.get();
        return device;
    }
};

// Null for an empty slot or for a texture that is not a fake, so the tests assert non-null before
// dereferencing.
const pt::FakeTexture* fake(const render::Sprite& s) {
    return dynamic_cast<const pt::FakeTexture*>(s.texture());
}

// rfind(prefix, 0) == 0 is a starts-with test. Matching entries keep their log order with the
// prefix removed, e.g. "load:Graphics/cursor.bmp" gives "Graphics/cursor.bmp".
std::vector<std::string> only(const Log& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : log) {
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e.substr(prefix.size()));
    }
    return out;
}

// The game's objects in the order a program owns them: the device outlives the slots.
struct AssetsTest : ::testing::Test {
    LoggingSystem system;
    pt::FakeWindow window;
    pt::ScriptedMouseSystem mice;
    // Members are built in declaration order, so system and mice must be declared before the
    // graphics and input objects made from them.
    render::GraphicsDevice graphics{system};
    input::InputDevices input{mice};
    shell::GameAssets assets;

    // Runs before each test body, so setup sees the system's default flags.
    void SetUp() override { graphics.setup(window, false, 800, 600); }
    bool load() { return assets.loadAllAssets(graphics, input, window); }
};

// Builds 116 paths: 8 sprites, 72 soldier images, 3 textures, 16 overlays, 4 effects, 12
// explosions and the background.
std::vector<std::string> expectedLoadOrder(const std::string& theme) {
    std::vector<std::string> order = {
        "Graphics/cursor.bmp", "Graphics/crosshair.bmp", "Graphics/stone.bmp", "Graphics/stone2.bmp",
        "Graphics/flag.bmp",   "Graphics/bullet.bmp",    "Graphics/bomb.bmp",  "Graphics/shrapnel.bmp",
    };
    // Allied then axis for each index. Where the axis file equals the allied one, the path appears
    // twice, so each slot is expected to be loaded on its own.
    for (int i = 0; i < 36; ++i) {
        order.push_back(shell::soldierImageFile(i, false));
        order.push_back(shell::soldierImageFile(i, true));
    }
    for (int i = 0; i < 3; ++i)
        order.push_back(theme + "/texture" + std::to_string(i) + ".bmp");
    for (int i = 0; i < 16; ++i)
        order.push_back(theme + (i < 10 ? "/ov0" : "/ov") + std::to_string(i) + ".bmp");
    for (const char* f : {"Graphics/dirt.bmp", "Graphics/blood.bmp", "Graphics/soldier/parachute3.bmp",
                          "Graphics/smokebig.tga"})
        order.push_back(f);
    for (int i = 1; i <= 12; ++i)
        order.push_back("Graphics/explosions/exp" + std::to_string(i) + ".bmp");
    order.push_back("Graphics/BACKGROUND1.bmp");
    return order;
}

TEST_F(AssetsTest, LoadsEverySlotInOrderWithItsColourKeyThenFontsThenMouse) {
    ASSERT_TRUE(load());
    EXPECT_EQ(only(*system.log, "load:"), expectedLoadOrder("Graphics/default"));
    // The log ends with the background load and then the three fonts, which is why the entry four
    // from the end must be the background.
    EXPECT_EQ(only(*system.log, "font:"),
              (std::vector<std::string>{"Arial 11", "Astonished 80", "Apple Butter 21"}));
    // Fonts come after the last image.
    EXPECT_EQ(system.log->at(system.log->size() - 4), "load:Graphics/BACKGROUND1.bmp");

    struct KeyCase {
        const render::Sprite& sprite;
        std::uint32_t key;
    };
    // Takes one slot from each group, including the last explosion, the last axis soldier, the
    // last theme texture and the last overlay.
    const KeyCase keys[] = {
        {assets.cursor, 0xFFFFFFFF},
        {assets.crosshair, 0xFFFFFFFF},
        {assets.stone, 0},
        {assets.stone2, 0},
        {assets.flag, 0xFFFFFFFF},
        {assets.bullet, 0xFF000000},
        {assets.bomb, 0xFF000000},
        {assets.shrapnel, 0xFF000000},
        {assets.background, 0},
        {assets.effects[0], 0xFFFFFFFF},
        {assets.effects[1], 0xFFFFFFFF},
        {assets.effects[2], 0xFF000000},
        {assets.effects[3], 0xFF000000},
        {assets.explosions[11], 0xFF000000},
        {assets.alliedSoldiers[0], 0xFF000000},
        {assets.axisSoldiers[35], 0xFF000000},
        {assets.theme.textures[2], 0},
        {assets.theme.overlays[15], 0xFFFFFFFF},
    };
    for (const KeyCase& k : keys) {
        ASSERT_NE(fake(k.sprite), nullptr);
        // Prints the path on failure, so a wrong key names its slot.
        EXPECT_EQ(fake(k.sprite)->colourKey, k.key) << fake(k.sprite)->path;
    }

    // The mouse was started last, with the cursor at its start position.
    EXPECT_EQ(mice.created, 1);
    EXPECT_FLOAT_EQ(input.cursorX, 500.0f);
}

TEST_F(AssetsTest, SoldierSetsShareOnlyTheImagesWithoutAnAxisVariant) {
    ASSERT_TRUE(load());
    // The nine indexes whose axis image is the allied one. Every other axis image must lie under
    // Graphics/soldier2/ and have an allied twin of the same name.
    const std::set<int> shared = {7, 10, 11, 12, 13, 14, 16, 17, 30};
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        const std::string allied = fake(assets.alliedSoldiers[i])->path;
        const std::string axis = fake(assets.axisSoldiers[i])->path;
        if (shared.count(i)) {
            EXPECT_EQ(allied, axis);
        } else {
            EXPECT_EQ(axis.rfind("Graphics/soldier2/", 0), 0u) << axis;
            // substr(18) removes "Graphics/soldier2/", which is 18 characters, leaving the bare
            // file name.
            EXPECT_EQ(allied, "Graphics/soldier/" + axis.substr(18));
        }
    }
    EXPECT_EQ(fake(assets.alliedSoldiers[7])->path, "Graphics/soldier/1I2crouch3.bmp");
    EXPECT_EQ(fake(assets.alliedSoldiers[26])->path, "Graphics/soldier/fall8.bmp");
    EXPECT_EQ(fake(assets.axisSoldiers[28])->path, "Graphics/soldier2/mortardeployed.bmp");
    // Index 30 is shared and lies outside both soldier directories.
    EXPECT_EQ(fake(assets.axisSoldiers[30])->path, "Graphics/powerindicator.bmp");
    EXPECT_EQ(fake(assets.axisSoldiers[35])->path, "Graphics/soldier2/halfprone.bmp");
    // Valid indexes are 0 to 35, and both out-of-range sides give nullptr.
    EXPECT_EQ(shell::soldierImageFile(36, false), nullptr);
    EXPECT_EQ(shell::soldierImageFile(-1, true), nullptr);
}

// Missing files and faces do not make loadAllAssets fail; only the affected slots stay empty.
TEST_F(AssetsTest, MissingFilesAndFacesLeaveEmptySlots) {
    system.missingImages = {"Graphics/cursor.bmp", "Graphics/default/ov07.bmp",
                            "Graphics/soldier2/walk3.bmp"};
    system.missingFaces = {"Astonished"};
    ASSERT_TRUE(load());
    EXPECT_EQ(assets.cursor.texture(), nullptr);
    EXPECT_EQ(assets.theme.overlays[7].texture(), nullptr);
    EXPECT_EQ(assets.axisSoldiers[3].texture(), nullptr);
    EXPECT_FALSE(assets.bigFont.hasFont());
    // Everything else is there.
    EXPECT_NE(assets.crosshair.texture(), nullptr);
    EXPECT_NE(assets.theme.overlays[6].texture(), nullptr);
    EXPECT_NE(assets.theme.overlays[8].texture(), nullptr);
    // The allied image for index 3 comes from Graphics/soldier/, so only the axis variant is
    // empty.
    EXPECT_NE(assets.alliedSoldiers[3].texture(), nullptr);
    EXPECT_TRUE(assets.smallFont.hasFont());
    EXPECT_TRUE(assets.mediumFont.hasFont());
    EXPECT_EQ(mice.created, 1);
}

// With no device, loading returns false before any texture, font or mouse is created, so the log
// stays empty.
TEST_F(AssetsTest, DeviceFailureReleasesTheDeviceAndLoadsNothing) {
    system.createSucceeds = false;
    EXPECT_FALSE(load());
    EXPECT_EQ(graphics.device(), nullptr);
    EXPECT_TRUE(system.log->empty());
    EXPECT_EQ(mice.created, 0);
    EXPECT_EQ(assets.cursor.texture(), nullptr);
}

// With desktopAvailable false, the second device creation fails after the first device was
// released.
TEST_F(AssetsTest, FailedReloadLeavesNoSlotPointingAtTheFreedDevice) {
    ASSERT_TRUE(load());
    assets.releaseAllAssets();
    system.desktopAvailable = false;  // the windowed device cannot be made again
    EXPECT_FALSE(load());
    EXPECT_EQ(graphics.device(), nullptr);
    // The frame runs to its end after a failed reload; its draws must not reach the old device.
    for (const render::Sprite* s :
         {&assets.cursor, &assets.background, &assets.effects[3], &assets.explosions[0],
          &assets.alliedSoldiers[17], &assets.axisSoldiers[30], &assets.theme.textures[1],
          &assets.theme.overlays[0]})
        EXPECT_EQ(s->device(), nullptr);
    // These calls go to slots whose device is null; the test passes only if they return without
    // reaching the freed device.
    assets.cursor.draw(10.0f, 10.0f, true, 0xFFFFFFFF);
    assets.theme.overlays[3].drawRotated(5.0f, 5.0f, 30.0f, 0xFFFFFFFF);
    assets.smallFont.draw(1.0f, 1.0f, 0xFFFFFFFF, "text", false);
    EXPECT_EQ(assets.smallFont.device(), nullptr);
}

// Release order is not the reverse of load order. Fonts go first, then background, theme, effects
// and stones, soldiers, explosions, and the cursor group last.
TEST_F(AssetsTest, ReleaseAllFollowsTheFixedOrder) {
    ASSERT_TRUE(load());
    // Clearing the log leaves only the release entries to compare.
    system.log->clear();
    assets.releaseAllAssets();

    std::vector<std::string> expected = {"release-font:Arial", "release-font:Astonished",
                                         "release-font:Apple Butter", "release:Graphics/BACKGROUND1.bmp"};
    for (int i = 0; i < 3; ++i)
        expected.push_back("release:Graphics/default/texture" + std::to_string(i) + ".bmp");
    for (int i = 0; i < 16; ++i)
        expected.push_back("release:Graphics/default/" + std::string(i < 10 ? "ov0" : "ov") +
                           std::to_string(i) + ".bmp");
    for (const char* f : {"Graphics/dirt.bmp", "Graphics/blood.bmp", "Graphics/soldier/parachute3.bmp",
                          "Graphics/smokebig.tga", "Graphics/stone.bmp", "Graphics/stone2.bmp"})
        expected.push_back(std::string("release:") + f);
    for (int i = 0; i < 36; ++i) {
        expected.push_back(std::string("release:") + shell::soldierImageFile(i, false));
        expected.push_back(std::string("release:") + shell::soldierImageFile(i, true));
    }
    for (int i = 1; i <= 12; ++i)
        expected.push_back("release:Graphics/explosions/exp" + std::to_string(i) + ".bmp");
    for (const char* f : {"cursor", "crosshair", "flag", "bullet", "bomb", "shrapnel"})
        expected.push_back(std::string("release:Graphics/") + f + ".bmp");
    EXPECT_EQ(*system.log, expected);

    // Every slot is empty; the device and the theme directory stay for the reload.
    EXPECT_EQ(assets.alliedSoldiers[20].texture(), nullptr);
    EXPECT_FALSE(assets.smallFont.hasFont());
    EXPECT_NE(graphics.device(), nullptr);
    system.log->clear();
    // Releasing already-empty slots writes nothing, so releaseAllAssets can be called twice.
    assets.releaseAllAssets();  // a second release has nothing left to do
    EXPECT_TRUE(system.log->empty());
}

// The theme directory survives release, so the reload loads snow paths. Each load starts the mouse
// again, giving two creations, and moves the cursor from 12 back to 500.
TEST_F(AssetsTest, ReloadAfterResetKeepsTheThemeAndResetsTheCursor) {
    ASSERT_TRUE(load());
    assets.theme.setDirectory("Graphics/snow");
    assets.loadGraphicsTheme();
    input.cursorX = 12.0f;

    assets.releaseAllAssets();
    system.log->clear();
    ASSERT_TRUE(load());
    EXPECT_EQ(only(*system.log, "load:"), expectedLoadOrder("Graphics/snow"));
    EXPECT_EQ(system.devicesCreated, 1);  // the device survives and is reused
    EXPECT_EQ(mice.created, 2);
    EXPECT_FLOAT_EQ(input.cursorX, 500.0f);
}

TEST_F(AssetsTest, ThemeSwitchReleasesEachGroupBeforeLoadingIt) {
    ASSERT_TRUE(load());
    // The new theme lacks one overlay that the old one had: its slot must end up empty.
    system.lastDevice->missingImages.insert("Graphics/jungle/ov07.bmp");
    // Slot 7 must hold the default overlay before the switch, or the later null check would prove
    // nothing.
    ASSERT_NE(assets.theme.overlays[7].texture(), nullptr);
    system.log->clear();

    EXPECT_TRUE(assets.theme.setDirectory("Graphics/jungle"));
    assets.loadGraphicsTheme();

    // Each group is released in full before its new files load: textures first, then overlays.
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back("release:Graphics/default/texture" + std::to_string(i) + ".bmp");
    for (int i = 0; i < 3; ++i)
        expected.push_back("load:Graphics/jungle/texture" + std::to_string(i) + ".bmp");
    for (int i = 0; i < 16; ++i)
        expected.push_back("release:Graphics/default/" + std::string(i < 10 ? "ov0" : "ov") +
                           std::to_string(i) + ".bmp");
    for (int i = 0; i < 16; ++i)
        expected.push_back("load:Graphics/jungle/" + std::string(i < 10 ? "ov0" : "ov") + std::to_string(i) +
                           ".bmp" + (i == 7 ? " (missing)" : ""));
    EXPECT_EQ(*system.log, expected);
    EXPECT_EQ(assets.theme.overlays[7].texture(), nullptr);
    // No size is left over from the old theme, so the empty slot draws nothing.
    EXPECT_EQ(assets.theme.overlays[7].width(), 0);
    EXPECT_EQ(assets.theme.overlays[7].height(), 0);
    // The empty slot still points at the live device, unlike after a failed reload, where the
    // device is null.
    EXPECT_EQ(assets.theme.overlays[7].device(), system.lastDevice);
    EXPECT_EQ(fake(assets.theme.textures[0])->path, "Graphics/jungle/texture0.bmp");
    // Nothing outside the theme was touched.
    EXPECT_EQ(fake(assets.cursor)->path, "Graphics/cursor.bmp");
}

TEST(GraphicsTheme, DirectoryAndPathNeverOutgrowTheirBuffers) {
    app::GraphicsTheme theme;
    // With no directory set, the default directory is used, and themePath appends the suffix to
    // it.
    EXPECT_STREQ(theme.directory(), "Graphics/default");
    EXPECT_STREQ(theme.themePath("/texture0.bmp"), "Graphics/default/texture0.bmp");

    // A directory longer than 255 characters is cut to 255.
    const std::string longName(300, 'd');
    // Returns false when the name had to be cut, keeping the first 255 characters.
    EXPECT_FALSE(theme.setDirectory(longName));
    EXPECT_EQ(std::string(theme.directory()), longName.substr(0, 255));
    // 255 characters plus the 9 of "/ov00.bmp" exceed the buffer, so no path is given.
    EXPECT_EQ(theme.themePath("/ov00.bmp"), nullptr);

    // The path buffer holds exactly 255 characters: 242 + "/texture0.bmp" fits, 243 does not.
    const std::string fits(242, 'a');
    // 242 plus the 13 characters of "/texture0.bmp" makes 255, which fits. 243 makes 256, which
    // does not, while 243 + 9 = 252 still fits.
    EXPECT_TRUE(theme.setDirectory(fits));
    ASSERT_NE(theme.themePath("/texture0.bmp"), nullptr);
    EXPECT_EQ(std::string(theme.themePath("/texture0.bmp")), fits + "/texture0.bmp");
    EXPECT_TRUE(theme.setDirectory(fits + "a"));
    EXPECT_EQ(theme.themePath("/texture0.bmp"), nullptr);
    EXPECT_NE(theme.themePath("/ov00.bmp"), nullptr);  // the shorter suffix still fits

    // An empty directory is accepted, and the path is the suffix alone.
    EXPECT_TRUE(theme.setDirectory(""));
    EXPECT_STREQ(theme.themePath("/ov15.bmp"), "/ov15.bmp");
}

TEST(GraphicsTheme, TooLongPathsLeaveSlotsEmptyInsteadOfLoadingACutName) {
    pt::RecordingDevice device;
    app::GraphicsTheme theme;
    theme.setDevice(&device);
    // 244 + 13 = 257 is too long for the textures, while 244 + 9 = 253 fits the overlays.
    theme.setDirectory(std::string(244, 'x'));  // textures do not fit, overlays (9 characters) do
    theme.loadGraphicsTheme();
    for (const render::Sprite& s : theme.textures)
        EXPECT_EQ(s.texture(), nullptr);
    for (const render::Sprite& s : theme.overlays)
        EXPECT_NE(s.texture(), nullptr);
    // The 16 events match the 16 overlay loads, so none of the three textures reached the device.
    EXPECT_EQ(device.events.size(), 16u);  // no attempt was made with a cut path
}

}  // namespace
