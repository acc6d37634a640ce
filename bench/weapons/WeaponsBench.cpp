// Projectile flight and hit tests on a battlefield of 2,000 triangles (a strip of 1,000 columns,
// 8,000 px wide), with the numbers of a busy battle: 200 bullets in the air, 20 soldiers a side.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "battle/Army.h"
#include "battle/BattleEffects.h"
#include "world/Terrain.h"

namespace {

using namespace battle;

void buildStrip(world::Terrain& terrain) {
    world::TerrainVertex* prevTop = terrain.addVertex(0, -100);
    world::TerrainVertex* prevBottom = terrain.addVertex(0, 0);
    for (int i = 1; i <= 1000; ++i) {
        float x = static_cast<float>(i) * 8.0f;
        auto* top = terrain.addVertex(x, -100.0f - 40.0f * std::sin(x / 300.0f));
        auto* bottom = terrain.addVertex(x, 0);
        terrain.addPolygon(prevTop, top, bottom, 0);
        terrain.addPolygon(prevTop, bottom, prevBottom, 0);
        prevTop = top;
        prevBottom = bottom;
    }
    terrain.updateMaxX();
    terrain.updateMinY();
}

// 200 bullets fired level across the battlefield, above the ground, each frame anew.
void fireVolley(Army& army) {
    army.clearBullets();
    for (int i = 0; i < 200; ++i)
        army.fireBullet(static_cast<float>(100 + 39 * i), -300.0f, static_cast<float>(i % 7 - 3), nullptr,
                        i % 3 == 0 ? 15.0f : 10.0f, i % 3 == 0);
}

void BM_BulletFlight200(benchmark::State& state) {
    world::Terrain terrain;
    buildStrip(terrain);
    Army army;
    BattleEffects effects;
    std::srand(1);
    std::uint32_t now = 1;
    for (auto _ : state) {
        fireVolley(army);
        army.updateBullets(terrain, 1.0f, effects, ++now);
        effects.clearSmoke();
        effects.clearParticles();
    }
}
BENCHMARK(BM_BulletFlight200);

// Every soldier of one side tested against 200 enemy bullets and 30 fragments of each side.
void BM_HitTests20x200(benchmark::State& state) {
    Army allied, axis;
    BattleEffects effects;
    std::srand(2);
    for (int i = 0; i < 20; ++i) {
        Soldier& s = allied.addSoldier(static_cast<float>(200 + 390 * i), -150.0f);
        applyClass(s, i % 4);
        s.parachuting = false;
    }
    for (int i = 0; i < 200; ++i) {
        Bullet& b = axis.fireBullet(static_cast<float>(100 + 39 * i), -300.0f, 0.0f, nullptr, 10.0f, false);
        b.previousX = b.x - 10.0f;
    }
    for (int i = 0; i < 30; ++i) {
        allied.addShrapnel(static_cast<float>(50 + 260 * i), -260.0f, 1.5f, -3.0f);
        axis.addShrapnel(static_cast<float>(80 + 260 * i), -260.0f, -1.5f, -3.0f);
    }
    for (auto _ : state) {
        for (Soldier& s : allied.soldiers)
            allied.applyHits(axis, s, effects, 1.0f, &allied.soldiers.front());
        benchmark::DoNotOptimize(allied.soldiers.front().health);
    }
}
BENCHMARK(BM_HitTests20x200);

// A grenade bouncing to its burst and the fragments flying to the ground.
void BM_GrenadeToBurst(benchmark::State& state) {
    world::Terrain terrain;
    buildStrip(terrain);
    Army army;
    BattleEffects effects;
    std::srand(3);
    int updates = 0;
    for (auto _ : state) {
        army.clearBombs();
        army.clearShrapnel();
        army.throwBomb(4000.0f, -300.0f, 3.0f, Grenade, -45.0f, 12.0f);
        while (!army.bombs.empty() && !army.bombs.front().spent) {
            army.updateBombs(terrain, 1.0f, effects);
            ++updates;
        }
        for (int i = 0; i < 200 && !army.shrapnel.empty(); ++i) {
            army.updateShrapnel(terrain, 1.0f);
            army.drawShrapnel(0, 0);  // sweeps the spent; there is no image to draw
        }
        effects.clearExplosions();
        effects.clearSmoke();
        effects.clearParticles();
    }
    state.counters["bomb updates"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GrenadeToBurst);

}  // namespace
