#include <gtest/gtest.h>

#include <algorithm>

#include "GameRig.h"

using namespace platform::testing;

using game_test::Rig;

namespace {

std::vector<DrawCall> cursorDraws(const Rig& rig) {
    return rig.drawsOf("Graphics/cursor.bmp");
}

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
    // The sound system's 20 voices and every effect, the play list read because music is on.
    EXPECT_EQ(rig.audio.log->voices.size(), 20u);
    EXPECT_FLOAT_EQ(rig.audio.distanceFactor, 0.1f);
    EXPECT_EQ(rig.audio.log->voices[0]->minDistance, 300.0f);
    const auto& loads = rig.audio.log->loads;
    EXPECT_NE(std::find(loads.begin(), loads.end(), "sfx/button.wav"), loads.end());
    // The menus are built and the title is up before the first frame.
    EXPECT_EQ(rig.game->menus().title.items().size(), 4u);
    EXPECT_EQ(rig.game->menus().skirmish.items().size(), 11u);
    EXPECT_EQ(rig.game->menus().pause.items().size(), 4u);
    EXPECT_TRUE(rig.game->menus().title.visible);

    rig.game->shutdown();
    EXPECT_TRUE(rig.graphics.registeredFonts.empty());
    for (const auto& voice : rig.audio.log->voices)
        EXPECT_FALSE(voice->alive);
    EXPECT_TRUE(rig.game->menus().title.items().empty());
    EXPECT_EQ(rig.game->graphics().device(), nullptr);
}

TEST(GameProgram, FailedDeviceEndsStartWithACauseAndUnregistersFonts) {
    Rig rig;
    rig.graphics.createSucceeds = false;
    std::string error;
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
    auto draws = cursorDraws(rig);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 640.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 480.0f);
    EXPECT_EQ(draws[0].vertices[0].colour, shell::kPointerColour);

    rig.device().clearLog();
    rig.mice.queue(-2000, -2000);
    rig.game->runFrame();
    draws = cursorDraws(rig);
    ASSERT_EQ(draws.size(), 1u);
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
    EXPECT_FLOAT_EQ(rig.game->timer().elapsed, 1.0f);
    EXPECT_FLOAT_EQ(rig.game->input().cursorX, 530.0f);

    rig.device().nextState = platform::DeviceState::Lost;
    rig.device().clearLog();
    rig.clock.now = 5000;
    rig.game->runFrame();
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
    EXPECT_TRUE(rig.window.quit);
}
