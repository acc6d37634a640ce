#pragma once
// A whole game on the test platform, run in a scratch working directory that holds small
// battlefields written with the game's own battlefield writer.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/testing/RecordingAudio.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedInput.h"
#include "shell/GameProgram.h"
#include "support/FlatField.h"
#include "support/ScratchDirectory.h"
#include "world/BattlefieldFile.h"

namespace game_test {

using namespace platform::testing;

// Solid ground from x 0 to `width` down from y = -40, one flag near each end.
inline void writeBattlefield(const std::string& path, float width, int weatherType, int alliedFlags = 1,
                             int axisFlags = 1) {
    world::BattlefieldSettings settings;
    settings.weatherType = weatherType;
    settings.alliedFlags = alliedFlags;
    settings.axisFlags = axisFlags;
    settings.themeDirectory = "Graphics/test";
    ASSERT_TRUE(testsupport::writeFlatField(path, width, 40, 200, settings));
}

// The game's scratch folder also holds an empty Maps/.
struct ScratchDirectory : testsupport::ScratchDirectory {
    ScratchDirectory() : testsupport::ScratchDirectory("velmora_game_") {
        std::filesystem::create_directories(path() / "Maps");
    }
};

struct Rig {
    ScratchDirectory scratch;
    FakeWindow window;
    RecordingSystem graphics;
    ScriptedMouseSystem mice;
    ScriptedKeyboard keyboard;
    SettableClock clock;
    RecordingAudio audio;
    app::GameConfig config;
    std::unique_ptr<shell::GameProgram> game;

    explicit Rig(int width = 640, int height = 480, bool withMaps = true) {
        if (withMaps) {
            for (const char* name : shell::kMenuBattlefields)
                writeBattlefield(name, 3000, 1);
            writeBattlefield("Maps/Alpha.bfd", 4000, 2);
            writeBattlefield("Maps/Beta.bfd", 4000, 1);
        }
        config.width = width;
        config.height = height;
        config.fullscreen = false;
        config.textureFilter = 1;
        config.music = true;
        game = std::make_unique<shell::GameProgram>(
            config, shell::PlatformServices{window, graphics, mice, keyboard, clock, audio});
    }
    ~Rig() { game.reset(); }

    void start() {
        std::string error;
        ASSERT_TRUE(game->start(error)) << error;
    }
    RecordingDevice& device() { return *graphics.lastDevice; }

    // One frame `ms` milliseconds after the last.
    void frame(std::uint32_t ms = 20) {
        if (graphics.lastDevice)
            graphics.lastDevice->clearLog();
        clock.now += ms;
        game->runFrame();
    }
    // Puts the cursor on a screen point and clicks there: button down for one frame, then up.
    void clickAt(float x, float y) {
        game->input().cursorX = x;
        game->input().cursorY = y;
        mice.queue(0, 0, true);
        frame();
        mice.queue(0, 0, false);
        frame();
    }
    // Centre of a menu item on screen.
    void clickItem(const render::Menu& menu, const render::MenuItem* item) {
        ASSERT_NE(item, nullptr);
        clickAt(menu.x + item->x + item->width / 2, menu.y + item->y + item->height / 2);
    }
    void holdKey(int vk, int frames) {
        keyboard.press(vk);
        for (int i = 0; i < frames; ++i)
            frame();
        keyboard.release(vk);
    }
    // The title panel's Skirmish, then the skirmish panel's Start.
    void startBattle() {
        clickItem(game->menus().title, game->menus().titleSkirmish);
        clickItem(game->menus().skirmish, game->menus().start);
    }

    // Texts of the last frame.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& t : graphics.lastDevice->texts)
            out.push_back(t.text);
        return out;
    }
    bool drewText(const std::string& text) const {
        auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    int countText(const std::string& text) const {
        auto all = texts();
        return static_cast<int>(std::count(all.begin(), all.end(), text));
    }
    // Draw calls of the last frame with the texture loaded from `path`.
    std::vector<DrawCall> drawsOf(const std::string& path) const {
        std::vector<DrawCall> out;
        for (const auto& d : graphics.lastDevice->draws) {
            auto* t = dynamic_cast<const FakeTexture*>(d.state.texture);
            if (t && t->path == path)
                out.push_back(d);
        }
        return out;
    }
    void newFrameLog() { device().clearLog(); }
};

}  // namespace game_test
