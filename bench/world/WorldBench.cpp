// Terrain queries and drawing on a battlefield of 2,000 triangles: the ground as a strip of
// 1,000 columns (two triangles each) 8,000 pixels wide, the way a large battlefield is built.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/testing/CountingDevice.h"
#include "render/Sprite.h"
#include "world/Terrain.h"

namespace {

constexpr int kColumns = 1000;
constexpr float kColumnWidth = 8.0f;

// Rolling ground between y = -150 and y = -50 over a base at y = 0; every third pair hollow
// or fake so the state filters have work to do, every column with grass on top.
void buildGround(world::Terrain& terrain) {
    std::vector<world::TerrainVertex*> top, bottom;
    for (int i = 0; i <= kColumns; ++i) {
        const float x = i * kColumnWidth;
        top.push_back(terrain.addVertex(x, -100.0f + 50.0f * std::sin(x / 300.0f)));
        bottom.push_back(terrain.addVertex(x, 0.0f));
    }
    for (int i = 0; i < kColumns; ++i) {
        world::TerrainPolygon* upper = terrain.addPolygon(top[i], top[i + 1], bottom[i], i % 3);
        world::TerrainPolygon* lower = terrain.addPolygon(top[i + 1], bottom[i + 1], bottom[i], i % 3);
        upper->grass = true;
        const int state =
            i % 3 == 2 ? world::kStateHollow : (i % 7 == 0 ? world::kStateFake : world::kStateSolid);
        upper->state = lower->state = state;
    }
}

struct Field {
    world::Terrain terrain;
    platform::testing::CountingDevice device;
    render::Sprite textures[world::kTerrainTextureSlots];
    render::Sprite overlays[world::kOverlayImageSlots];
    Field() {
        for (render::Sprite& s : textures) {
            s.setDevice(&device);
            s.load("texture", 0);
        }
        for (render::Sprite& s : overlays) {
            s.setDevice(&device);
            s.load("overlay", 0xFFFFFFFFu);
        }
        terrain.setImages(textures, overlays);
        buildGround(terrain);
    }
};

void BM_FindPolygonAt(benchmark::State& state) {
    Field field;
    std::srand(1);
    std::vector<std::pair<float, float>> points(4096);
    for (auto& p : points)
        p = {static_cast<float>(std::rand() % 8000), -static_cast<float>(std::rand() % 200)};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ & 4095];
        benchmark::DoNotOptimize(field.terrain.findPolygonAt(p.first, p.second, state.range(0) != 0));
    }
}
BENCHMARK(BM_FindPolygonAt)->Arg(1)->Arg(0);

// Short segments, as a bullet moves in a frame, across the whole battlefield.
void BM_SegmentHitsTerrain(benchmark::State& state) {
    Field field;
    std::srand(2);
    std::vector<std::array<float, 4>> segments(4096);
    for (auto& s : segments) {
        const float x = static_cast<float>(std::rand() % 8000);
        const float y = -static_cast<float>(std::rand() % 300);
        s = {x, y, x + static_cast<float>(std::rand() % 40 - 20),
             y + static_cast<float>(std::rand() % 40 - 20)};
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& s = segments[i++ & 4095];
        benchmark::DoNotOptimize(field.terrain.segmentHitsTerrain(s[0], s[1], s[2], s[3], false));
    }
}
BENCHMARK(BM_SegmentHitsTerrain);

// The editor's full view: every polygon and grass strip in view; and an 800 x 600 window that
// culls all but a tenth of it.
void BM_DrawAll(benchmark::State& state) {
    Field field;
    field.terrain.viewWidth = static_cast<int>(state.range(0));
    field.terrain.viewHeight = 600;
    for (auto _ : state)
        field.terrain.drawAll(field.device, false, 0, -400);
    state.counters["primitives/frame"] =
        static_cast<double>(field.device.primitives) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawAll)->Arg(8000)->Arg(800);

}  // namespace

BENCHMARK_MAIN();
