// Cost of the effects' own work per frame (aging, culling, vertex set-up, sweeping) for a busy
// battle's worth of smoke, against a device that only counts what it is given.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

#include "battle/BattleEffects.h"
#include "platform/testing/CountingDevice.h"
#include "render/Sprite.h"

namespace {

using platform::testing::CountingDevice;

struct Scene {
    CountingDevice device;
    std::array<render::Sprite, battle::kEffectImageCount> images;
    battle::BattleEffects effects;

    Scene() {
        for (render::Sprite& s : images) {
            s.setDevice(&device);
            s.load("x", 0);
        }
        effects.setEffectImages(images);
        effects.viewWidth = 800;
        effects.viewHeight = 600;
    }

    // Bullet-trail and grenade smoke spread over two screens' width, so about half is culled.
    void addPuff() {
        const float x = static_cast<float>(std::rand() % 1600);
        const float y = static_cast<float>(-(std::rand() % 600));
        effects.addSmokePuff(x, y, 0, -0.1f, static_cast<float>(20 + std::rand() % 230), 1, 0.004f, 0.5f);
    }
};

// One frame's update and draw of a steady population: puffs that die are replaced, so the sweep
// and the appends are part of the figure.
void BM_SmokeFrame(benchmark::State& state) {
    std::srand(1);
    Scene scene;
    const auto count = static_cast<std::size_t>(state.range(0));
    for (std::size_t i = 0; i < count; ++i)
        scene.addPuff();
    for (auto _ : state) {
        scene.effects.updateSmoke(1.0f);
        scene.effects.drawSmoke(scene.device, 0, -600);
        while (scene.effects.smoke().size() < count)
            scene.addPuff();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["quads/frame"] =
        benchmark::Counter(static_cast<double>(scene.device.vertices) / 4.0 / state.iterations());
}
BENCHMARK(BM_SmokeFrame)->Arg(100)->Arg(500)->Arg(2000);

// The smoke test the armies make twice a frame, against a full list as the frame's update leaves
// it (about half the puffs still thick).
void BM_IsInSmoke(benchmark::State& state) {
    std::srand(1);
    Scene scene;
    for (int i = 0; i < state.range(0); ++i)
        scene.addPuff();
    scene.effects.updateSmoke(1.0f);
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.effects.isInSmoke(x, -300));
        x = x > 1600 ? 0 : x + 7;
    }
}
BENCHMARK(BM_IsInSmoke)->Arg(500)->Arg(2000);

}  // namespace
