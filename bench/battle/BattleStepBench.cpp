// One whole frame of the game's battle (both sides steered by the computer, waves, soldiers,
// projectiles, artillery zones, effects, and the battle's drawing from the starting view into a
// device that keeps nothing) on the largest shipped battlefield, with each side's cap raised
// from 3 or 4 to 20 soldiers and its waves coming every 40 time units instead of every 800, so
// that both sides stay at full strength however long the benchmark runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Simulation.h"

namespace {

constexpr float kFrame = 0.85f;  // a 60 Hz frame in time units

// The battle takes the game's images from the working directory, as the runner does.
struct InDataDirectory {
    InDataDirectory() { std::filesystem::current_path(VELMORA_DATA_DIR); }
};

struct Battle {
    InDataDirectory dataDirectory;
    battlesim::Simulation sim;
    bool ready = false;

    // Loads the battlefield and runs until both sides have fielded 20 soldiers who have landed.
    explicit Battle(benchmark::State& state) {
        const std::string map = "Maps/Ashfields.bfd";
        if (sim.load(map, battle::Side::Allied, battle::Difficulty::Average, 1) != world::kLoadOk) {
            state.SkipWithError("cannot load the battlefield; build the content first");
            return;
        }
        sim.raiseArmies(20, 40.0f);
        for (int frame = 0; frame < 20000 && !(landed(sim.allied()) >= 20 && landed(sim.axis()) >= 20);
             ++frame)
            sim.step(kFrame);
        shotsBefore = sim.watch().alliedShots + sim.watch().axisShots;
        ready = true;
    }
    static int landed(const battle::Army& army) {
        int n = 0;
        for (const battle::Soldier& s : army.soldiers)
            n += s.parachuting ? 0 : 1;
        return n;
    }
    // One frame, keeping the averages the counters report.
    void step() {
        sim.step(kFrame);
        alive[0] += sim.allied().soldierCount();
        alive[1] += sim.axis().soldierCount();
        bullets += static_cast<double>(sim.allied().bullets.size() + sim.axis().bullets.size());
        smoke += static_cast<double>(sim.effects().smoke().size());
    }
    void count(benchmark::State& state) const {
        const auto n = static_cast<double>(state.iterations());
        state.counters["allied"] = alive[0] / n;
        state.counters["axis"] = alive[1] / n;
        state.counters["bullets"] = bullets / n;
        state.counters["smoke"] = smoke / n;
        state.counters["shots"] =
            static_cast<double>(sim.watch().alliedShots + sim.watch().axisShots - shotsBefore) / n;
    }
    double alive[2] = {0.0, 0.0};
    double bullets = 0.0;
    double smoke = 0.0;
    long shotsBefore = 0;
};

// The battle goes on from iteration to iteration: each one is the next frame.
void BM_BattleStep20PerSide(benchmark::State& state) {
    Battle b(state);
    if (!b.ready)
        return;
    for (auto _ : state)
        b.step();
    b.count(state);
}
BENCHMARK(BM_BattleStep20PerSide)->Unit(benchmark::kMicrosecond);

// The battle above already keeps between one and three thousand puffs alive (every Recon bullet
// leaves a trail). Here the puffs are topped up each frame to `range(0)` along the front, as
// smoke grenades and shells on top of that would leave them.
void BM_HeavyFirefight(benchmark::State& state) {
    Battle b(state);
    if (!b.ready)
        return;
    const auto target = static_cast<std::size_t>(state.range(0));
    battle::BattleEffects& effects = b.sim.effects();
    std::srand(5);
    for (auto _ : state) {
        float cx = 2000.0f;
        if (!b.sim.allied().soldiers.empty())
            cx = b.sim.allied().soldiers.front().x;
        while (effects.smoke().size() < target) {
            const float x = cx - 400.0f + static_cast<float>(std::rand() % 800);
            const float y = -350.0f + static_cast<float>(std::rand() % 200);
            effects.addSmokePuff(x, y, 0.0f, -0.3f, 255.0f, 0.5f, 0.01f, 1.0f);
        }
        b.step();
    }
    b.count(state);
}
BENCHMARK(BM_HeavyFirefight)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
