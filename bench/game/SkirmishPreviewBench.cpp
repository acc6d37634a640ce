// The skirmish screen's frame with the battlefield preview shown against the same screen without
// it, in one process under the X display (present not waiting for the display):
//  - interleaved blocks of whole frames, preview on and off, each block ended with glFinish so
//    the GPU's share is counted; medians of the blocks and their ratio;
//  - the cost of a new choice: the first frame after each battlefield is chosen (read, built and
//    drawn), then the same again from what was read (the file unchanged).
// Run: skirmish_preview_bench <data dir> [--blocks N] [--frames N] [--width W --height H]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/real/GlDevice.h"
#include "shell/GameProgram.h"
#include "shell/RealPlatform.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir;
    int blocks = 15;
    int frames = 60;
    app::GameConfig config;
    config.width = 1024;
    config.height = 768;
    config.fullscreen = false;
    config.textureFilter = 2;
    config.music = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--blocks")
            blocks = std::max(1, next());
        else if (a == "--frames")
            frames = std::max(1, next());
        else if (a == "--width")
            config.width = std::max(320, next());
        else if (a == "--height")
            config.height = std::max(240, next());
        else
            dataDir = a;
    }
    if (dataDir.empty() || ::chdir(dataDir.c_str()) != 0) {
        std::fprintf(stderr, "usage: skirmish_preview_bench <data dir> [--blocks N] [--frames N]\n");
        return 2;
    }

    std::string error;
    auto platform = shell::RealPlatform::open(config, error);
    if (!platform) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto game = std::make_unique<shell::GameProgram>(config, platform->services());
    if (!game->start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto* device = dynamic_cast<platform::GlDevice*>(game->graphics().device());
    if (!device) {
        std::fprintf(stderr, "no GL device\n");
        return 1;
    }
    device->setVsync(false);
    auto frame = [&] {
        platform->window().pumpEvents();
        game->runFrame();
    };
    // The skirmish screen, as its button on the title opens it.
    game->menus().title.visible = false;
    game->menus().skirmish.visible = true;
    for (int i = 0; i < 60; ++i)
        frame();

    // The first choice again and every other one: the first frame of each reads and builds.
    std::vector<std::string> names;
    world::MapCycle cycle;
    for (std::string name = cycle.firstMap(); std::find(names.begin(), names.end(), name) == names.end();
         name = cycle.nextMap())
        names.push_back(name);
    std::vector<double> cold, warm;
    for (std::vector<double>* times : {&cold, &warm}) {
        for (const std::string& name : names) {
            game->frontEnd().setSelectedMapFile(name);
            device->finish();
            const Clock::time_point t = Clock::now();
            frame();
            device->finish();
            times->push_back(msSince(t));
        }
    }
    std::printf("first frame after a choice, ms: read and built / from what was read\n");
    for (std::size_t i = 0; i < names.size(); ++i)
        std::printf("  %-20s %7.2f / %7.2f\n", names[i].c_str(), cold[i], warm[i]);
    // Back to the first battlefield for the frame blocks.
    game->frontEnd().setSelectedMapFile(names.front());
    frame();

    std::vector<double> with, without;
    for (int block = 0; block < blocks; ++block) {
        for (bool shown : {block % 2 == 0, block % 2 != 0}) {
            game->mapPreview().enabled = shown;
            device->finish();
            const Clock::time_point t = Clock::now();
            for (int i = 0; i < frames; ++i)
                frame();
            device->finish();
            (shown ? with : without).push_back(msSince(t) / frames);
        }
    }
    const double w = median(with);
    const double wo = median(without);
    std::printf(
        "%dx%d, %d blocks of %d frames each, medians (ms per frame): with preview %.3f, without %.3f, "
        "ratio %.3f (%s 5 %%)\n",
        config.width, config.height, blocks, frames, w, wo, w / wo, w / wo <= 1.05 ? "within" : "OVER");
    game->shutdown();
    return 0;
}
