// What the benchmarks of the real game share: the game opened under the X display at
// 1024 x 768 on its first title frame, a battle started in it, and the clock helpers.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/real/GlDevice.h"
#include "shell/GameProgram.h"
#include "shell/RealPlatform.h"
#include "world/MapListing.h"

namespace game_bench {

constexpr int kBenchWidth = 1024;
constexpr int kBenchHeight = 768;

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

inline app::GameConfig benchConfig(int filter) {
    app::GameConfig config;
    config.width = kBenchWidth;
    config.height = kBenchHeight;
    config.fullscreen = false;
    config.textureFilter = filter;
    config.music = true;
    return config;
}

// The game, opened and on its first title frame.
struct RunningGame {
    std::unique_ptr<shell::RealPlatform> platform;
    std::unique_ptr<shell::GameProgram> game;
    platform::GlDevice* device = nullptr;

    // Opened with the device's shortcuts on or off; prints the failure.
    bool open(int filter, bool shortcuts) {
        std::string error;
        if (!open(filter, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        platform::GlDevice::Tuning tuning;
        tuning.drawToWindow = shortcuts;
        tuning.skipOpaqueBlending = shortcuts;
        device->setTuning(tuning);
        return true;
    }

    bool open(int filter, std::string& error) {
        const app::GameConfig config = benchConfig(filter);
        platform = shell::RealPlatform::open(config, error);
        if (!platform)
            return false;
        game = std::make_unique<shell::GameProgram>(config, platform->services());
        if (!game->start(error))
            return false;
        platform->window().pumpEvents();
        game->runFrame();
        device = dynamic_cast<platform::GlDevice*>(game->graphics().device());
        if (!device) {
            error = "no GL device";
            return false;
        }
        return true;
    }

    // A battle on the first battlefield of Maps, run until both sides have soldiers down.
    void startBattle() {
        device->setVsync(false);
        game->frontEnd().setSelectedMapFile(world::MapCycle().firstMap());
        // As the "Start" button does it from the skirmish screen, with the title already gone.
        game->menus().title.visible = false;
        game->startSkirmish();
        const Clock::time_point warm = Clock::now();
        while (msSince(warm) < 15000.0 && (game->allied().soldierCount() < game->allied().maxSoldiers ||
                                           game->axis().soldierCount() < 2)) {
            platform->window().pumpEvents();
            game->runFrame();
        }
    }

    void battleFrame() {
        platform->window().pumpEvents();
        game->runFrame();
    }

    void emptyFrame() {
        platform->window().pumpEvents();
        game->graphics().beginFrame(shell::kClearColour);
        game->graphics().endScene();
        game->graphics().present();
    }

    ~RunningGame() {
        if (game)
            game->shutdown();
    }
};

}  // namespace game_bench
