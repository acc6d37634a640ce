// The skirmish screen's frame with the battlefield preview shown against the same screen without
// it, in the real game under the X display (present not waiting for the display):
//  - PreviewAB: each iteration one block of whole frames with the preview and one without, in
//    alternating order, each block ended with glFinish so the GPU's share is counted; the
//    iteration time is the frame with the preview, and the counters give the medians of both,
//    their ratio and the median of the ratios within each pair (the goal: at most 1.05);
//  - FirstFrameAfterChoice: the frame after each click on "Battlefield" (the file read and the
//    preview drawn into its texture), cycling through the shipped battlefields.
// Run: skirmish_preview_bench <data dir> [--frames N] [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RunningGame.h"

namespace {

using namespace game_bench;

// The skirmish screen, as the title's button opens it, on the first battlefield of Maps.
bool openSkirmishScreen(RunningGame& running) {
    std::string error;
    if (!running.open(2, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    running.device->setVsync(false);
    running.game->menus().title.visible = false;
    running.game->menus().skirmish.visible = true;
    running.game->frontEnd().setSelectedMapFile(world::MapCycle().firstMap());
    for (int i = 0; i < 60; ++i)
        running.battleFrame();
    return true;
}

void previewAB(benchmark::State& state, RunningGame& running, int frames) {
    std::vector<double> with, without, ratios;
    bool shownFirst = true;
    for (auto _ : state) {
        double withMs = 0.0;
        for (bool shown : {shownFirst, !shownFirst}) {
            running.game->mapPreview().enabled = shown;
            running.device->finish();
            const Clock::time_point t = Clock::now();
            for (int i = 0; i < frames; ++i)
                running.battleFrame();
            running.device->finish();
            const double ms = msSince(t) / frames;
            (shown ? with : without).push_back(ms);
            if (shown)
                withMs = ms;
        }
        shownFirst = !shownFirst;
        // The ratio within each pair of neighbouring blocks follows the machine's load less than
        // the ratio of the overall medians does.
        ratios.push_back(with.back() / without.back());
        state.SetIterationTime(withMs / 1000.0);
    }
    running.game->mapPreview().enabled = true;
    const double w = median(with), wo = median(without);
    state.counters["with_ms"] = w;
    state.counters["without_ms"] = wo;
    state.counters["ratio"] = wo > 0.0 ? w / wo : 0.0;
    state.counters["pair_ratio"] = median(ratios);
}

void firstFrameAfterChoice(benchmark::State& state, RunningGame& running) {
    world::MapCycle cycle;
    std::string name = cycle.firstMap();
    for (auto _ : state) {
        name = cycle.nextMap();
        running.game->frontEnd().setSelectedMapFile(name);
        running.device->finish();
        const Clock::time_point t = Clock::now();
        running.battleFrame();
        running.device->finish();
        state.SetIterationTime(msSince(t) / 1000.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Our own arguments first; the rest goes to Google Benchmark.
    std::string dataDir;
    int frames = 10;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strncmp(argv[i], "--", 2) == 0 || !dataDir.empty())
            rest.push_back(argv[i]);
        else
            dataDir = argv[i];
    }
    if (dataDir.empty() || ::chdir(dataDir.c_str()) != 0) {
        std::fprintf(stderr, "usage: skirmish_preview_bench <data dir> [--frames N] [benchmark options]\n");
        return 2;
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    RunningGame running;
    if (!openSkirmishScreen(running))
        return 1;
    benchmark::RegisterBenchmark("SkirmishScreen/PreviewAB",
                                 [&](benchmark::State& s) { previewAB(s, running, frames); })
        ->UseManualTime()
        ->Iterations(101)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SkirmishScreen/FirstFrameAfterChoice",
                                 [&](benchmark::State& s) { firstFrameAfterChoice(s, running); })
        ->UseManualTime()
        ->Iterations(28)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
