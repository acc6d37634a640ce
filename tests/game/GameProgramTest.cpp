/*
 * Tests for the game program's start, its per-frame drawing and its recovery from a lost device,
 * run on recording and scripted platform fakes. Rig builds a GameProgram over a fake window,
 * graphics system, scripted mouse and keyboard and a settable clock. Each test calls start, then
 * drives runFrame while setting the clock and queueing mouse movement. It then checks what the
 * recording device logged and the program's input and timer state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedInput.h"
#include "shell/GameProgram.h"

using namespace platform::testing;

namespace {

// The fakes are declared before game, so they are built before it and destroyed after it, and the
// program never outlives the services it was given.
struct Rig {
    FakeWindow window;
    RecordingSystem graphics;
    ScriptedMouseSystem mice;
    ScriptedKeyboard keyboard;
    SettableClock clock;
    shell::GameConfig config;
    std::unique_ptr<shell::GameProgram> game;

    Rig() {
        config.width = 640;
        config.height = 480;
        config.fullscreen = false;
        config.textureFilter = 1;
        game = std::make_unique<shell::GameProgram>(
            config, shell::PlatformServices{window, graphics, mice, keyboard, clock});
    }
    // Dereferences the graphics system's last created device, so it is only valid once start has
    // made one.
    RecordingDevice& device() { return *graphics.lastDevice; }
    // Draws of the cursor image in the last frame.
    std::vector<DrawCall> cursorDraws() {
        std::vector<DrawCall> out;
        for (const auto& d : device().draws) {
            // The cast yields null for untextured draws and for textures of other types, and both
            // are skipped.
            auto* t = dynamic_cast<const FakeTexture*>(d.state.texture);
            if (t && t->path == "Graphics/cursor.bmp")
                out.push_back(d);
        }
        return out;
    }
};

}  // namespace

TEST(GameProgram, StartRegistersFontsLoadsAssetsAndSetsUpInput) {
    Rig rig;
    rig.clock.now = 1234;
    std::string error;
    ASSERT_TRUE(rig.game->start(error));
    EXPECT_EQ(rig.graphics.registeredFonts, (std::vector<std::string>{"astonish.ttf", "Apple Butter.ttf"}));
    EXPECT_FALSE(rig.graphics.lastParams.windowed == false);
    EXPECT_FLOAT_EQ(rig.game->input().sensitivity, 0.75f);
    EXPECT_EQ(rig.game->timer().lastTick, 1234u);
    EXPECT_EQ(rig.game->graphics().textureFilter, platform::Filter::Point);
    EXPECT_EQ(rig.game->input().cursorX, 500.0f);

    // Shutdown must release what start set up: the fonts are unregistered again and the device is
    // dropped.
    rig.game->shutdown();
    EXPECT_TRUE(rig.graphics.registeredFonts.empty());
    EXPECT_EQ(rig.game->graphics().device(), nullptr);
}

TEST(GameProgram, FailedDeviceEndsStartWithACauseAndUnregistersFonts) {
    Rig rig;
    rig.graphics.createSucceeds = false;
    std::string error;
    // Start must fail when the device cannot be created, and must still report a cause and
    // unregister the fonts it had already registered.
    EXPECT_FALSE(rig.game->start(error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(rig.graphics.registeredFonts.empty());
}

TEST(GameProgram, FrameClearsWhiteAndDrawsTheCursorClampedToTheScreen) {
    Rig rig;
    std::string error;
    ASSERT_TRUE(rig.game->start(error));
    // sensitivity 0.75: 400 raw units move the cursor 300 px, past the right and bottom edges
    rig.mice.queue(400, 400);
    rig.game->runFrame();
    EXPECT_EQ(rig.device().lastClear, shell::kClearColour);
    auto draws = rig.cursorDraws();
    ASSERT_EQ(draws.size(), 1u);
    // From the start position x 500, 400 raw units times 0.75 gives 300, so x would reach 800; it
    // is clamped to the 640 screen width.
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 640.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 480.0f);
    EXPECT_EQ(draws[0].vertices[0].colour, shell::kPointerColour);

    rig.device().clearLog();
    rig.mice.queue(-2000, -2000);
    rig.game->runFrame();
    draws = rig.cursorDraws();
    ASSERT_EQ(draws.size(), 1u);
    // Moving the other way by -2000 times 0.75 clamps both coordinates to 0.
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 0.0f);
    auto& ev = rig.device().events;
    EXPECT_EQ(std::vector<std::string>(ev.begin(), ev.end()),
              (std::vector<std::string>{"clear", "begin", "end", "present"}));
}

TEST(GameProgram, LostDeviceSkipsTheWholeFrameAndResetReloadsEverything) {
    Rig rig;
    rig.clock.now = 100;
    std::string error;
    ASSERT_TRUE(rig.game->start(error));
    rig.mice.queue(40, 0);
    rig.clock.now = 120;
    rig.game->runFrame();
    // The clock moved from 100 to 120, and these 20 ms show up as an elapsed of 1.0. The cursor
    // moved 40 times 0.75, which is 30, so it went from 500 to 530.
    EXPECT_FLOAT_EQ(rig.game->timer().elapsed, 1.0f);
    EXPECT_FLOAT_EQ(rig.game->input().cursorX, 530.0f);

    rig.device().nextState = platform::DeviceState::Lost;
    rig.device().clearLog();
    rig.clock.now = 5000;
    rig.game->runFrame();
    // A lost device makes no device calls at all, and the timer keeps its last tick of 120.
    EXPECT_TRUE(rig.device().events.empty());
    EXPECT_EQ(rig.game->timer().lastTick, 120u);

    rig.device().nextState = platform::DeviceState::NeedsReset;
    rig.clock.now = 6000;
    rig.game->runFrame();
    EXPECT_EQ(rig.device().resets, 1);
    // Assets came back, the cursor is at its start position and the dead time is not played.
    EXPECT_NE(rig.game->assets().cursor.texture(), nullptr);
    EXPECT_FLOAT_EQ(rig.game->input().cursorX, 500.0f);
    EXPECT_FLOAT_EQ(rig.game->timer().elapsed, 0.0f);
    EXPECT_FALSE(rig.window.quit);
}

TEST(GameProgram, FailedReloadAfterResetAsksToQuit) {
    Rig rig;
    std::string error;
    ASSERT_TRUE(rig.game->start(error));
    rig.device().nextState = platform::DeviceState::NeedsReset;
    // The windowed device cannot be made again once the desktop mode cannot be read.
    rig.graphics.desktopAvailable = false;
    rig.game->runFrame();
    // A reset that cannot rebuild the device ends in a quit request instead of a frame.
    EXPECT_TRUE(rig.window.quit);
}
