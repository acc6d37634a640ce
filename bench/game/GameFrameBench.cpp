// Timed run of the real game at 1024 × 768 under the X display: the time to the first title
// frame, whole battle frames against frames that only clear and present (present not waiting for
// the display), and the peak resident memory. Run in any directory: game_frame_bench <data dir>.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/real/GlDevice.h"
#include "shell/GameProgram.h"
#include "shell/RealPlatform.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: game_frame_bench <data dir>\n");
        return 2;
    }
    shell::GameConfig config;
    config.width = 1024;
    config.height = 768;
    config.fullscreen = false;
    config.textureFilter = 1;
    config.music = true;

    const Clock::time_point launch = Clock::now();
    std::string error;
    std::unique_ptr<shell::RealPlatform> platform = shell::RealPlatform::open(config, error);
    if (!platform) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }
    platform::SdlWindow* window = &platform->window();
    shell::GameProgram game(config, platform->services());
    if (!game.start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    window->pumpEvents();
    game.runFrame();
    const double startup = msSince(launch);

    auto* device = dynamic_cast<platform::GlDevice*>(game.graphics().device());
    if (device)
        device->setVsync(false);

    constexpr int kFrames = 600;
    // Frames that only clear and present.
    Clock::time_point t = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        window->pumpEvents();
        game.graphics().beginFrame(shell::kClearColour);
        game.graphics().endScene();
        game.graphics().present();
    }
    const double empty = msSince(t) / kFrames;

    // A battle on the first battlefield of Maps, run until both sides have soldiers down.
    game.frontEnd().setSelectedMapFile(world::MapCycle().firstMap());
    // As the "Start" button does it from the skirmish screen, with the title already gone.
    game.menus().title.visible = false;
    game.startSkirmish();
    const Clock::time_point warm = Clock::now();
    while (msSince(warm) < 15000.0 &&
           (game.allied().soldierCount() < game.allied().maxSoldiers || game.axis().soldierCount() < 2)) {
        window->pumpEvents();
        game.runFrame();
    }
    const int soldiers = game.allied().soldierCount() + game.axis().soldierCount();
    t = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        window->pumpEvents();
        game.runFrame();
    }
    const double battle = msSince(t) / kFrames;

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("start-up to the first title frame: %.0f ms\n", startup);
    std::printf("clear and present only: %.3f ms per frame\n", empty);
    std::printf("battle frame (%d soldiers): %.3f ms per frame\n", soldiers, battle);
    std::printf("ratio battle / empty: %.2f\n", battle / empty);
    std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    game.shutdown();
    return 0;
}
