// Cost of the renderer's own work per draw (vertex set-up, state calls), measured against a
// device that only counts what it is given, so the figures leave the GPU out.
#include <benchmark/benchmark.h>

#include "platform/testing/CountingDevice.h"
#include "render/Menu.h"
#include "render/Sprite.h"
#include "render/TextWriter.h"

namespace {

using platform::testing::CountingDevice;

void BM_SpriteDraw(benchmark::State& state) {
    CountingDevice device;
    render::Sprite sprite;
    sprite.setDevice(&device);
    sprite.load("x", 0);
    float x = 0;
    for (auto _ : state) {
        sprite.draw(x, 100.0f, true, 0xFFFFFFFF);
        x += 0.25f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpriteDraw);

void BM_SpriteDrawRotated(benchmark::State& state) {
    CountingDevice device;
    render::Sprite sprite;
    sprite.setDevice(&device);
    sprite.load("x", 0);
    float angle = 0;
    for (auto _ : state) {
        sprite.drawRotated(400.0f, 300.0f, angle, 0xFFFFFFFF);
        angle += 0.5f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpriteDrawRotated);

// The battle sky: a 64 x 64 image over an 800 x 600 screen (14 x 11 tiles).
void BM_SpriteDrawTiledScreen(benchmark::State& state) {
    CountingDevice device;
    render::Sprite sprite;
    sprite.setDevice(&device);
    sprite.load("x", 0);
    float x = 0;
    for (auto _ : state) {
        sprite.drawTiled(x, -x, 800, 600, 0xFFFFFFFF);
        x += 0.5f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpriteDrawTiledScreen);

// A panel the size of the editor's tool panel: body, outline and 40 items on two pages.
void BM_MenuHitTestAndDraw(benchmark::State& state) {
    CountingDevice device;
    render::Sprite stone;
    stone.setDevice(&device);
    stone.load("stone", 0);
    render::TextWriter font;
    font.create("Arial", 8, &device);
    render::Menu menu;
    menu.setPosition(600, 0);
    menu.setSize(200, 600);
    menu.setBodyImage(&stone);
    for (int i = 0; i < 40; ++i) {
        menu.addItem(10.0f + (i % 2) * 95, 10.0f + (i / 2) * 28, 90, 24, i, i < 20 ? 0 : -1, &stone, &font,
                     0xFF808080, 0xFFFFFFFF, "Item");
    }
    float y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(menu.hitTest(700.0f, y));
        menu.draw();
        y = y > 600 ? 0 : y + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MenuHitTestAndDraw);

}  // namespace
