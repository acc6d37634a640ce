// Sprite throughput of the real drawing device: every quad is its own 4-vertex triangle fan, as
// the renderer issues them. Needs an X display (run under xvfb-run); vsync is switched off.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/real/GlDevice.h"
#include "platform/real/SdlWindow.h"

using namespace platform;

namespace {

// Sprite positions are taken modulo kW - 32 and kH - 32, so a 32-pixel sprite always stays on
// screen.
constexpr int kW = 800;
constexpr int kH = 600;

// Built once through screen() and shared by every benchmark; an empty error means the window, the
// device and both textures are ready.
struct Screen {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlGraphicsSystem> system;
    std::unique_ptr<GlDevice> device;
    std::unique_ptr<Texture> textures[2];
    std::string error;

    Screen() {
        const char* display = std::getenv("DISPLAY");
        // Without a display, the error is set here and every benchmark reports it as a skip.
        if (!display || !*display) {
            error = "no DISPLAY is set";
            return;
        }
        window = SdlWindow::create("Velmora bench", kW, kH, false, error);
        if (!window)
            return;
        system = std::make_unique<GlGraphicsSystem>();
        device = system->createGlDevice(*window, PresentParameters{}, kW, kH);
        if (!device) {
            error = system->lastError();
            return;
        }
        // With vsync off, present() does not wait for the display, so a frame's time is the
        // drawing alone.
        device->setVsync(false);
        // Two 32x32 sprites written as 32-bit TGA files.
        for (int t = 0; t < 2; ++t) {
            std::vector<unsigned char> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 32, 0, 32, 0x28};
            for (int i = 0; i < 32 * 32; ++i) {
                // Pixels whose column plus row is a multiple of 7 are fully transparent, e.g. i =
                // 7 (column 7, row 0) or i = 38 (column 6, row 1), so blending has real work.
                unsigned char a = ((i % 32) + (i / 32)) % 7 == 0 ? 0 : 255;
                file.insert(file.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(t * 200),
                                         static_cast<unsigned char>(255 - i % 256), a});
            }
            auto path =
                std::filesystem::temp_directory_path() / ("velmora_bench_" + std::to_string(t) + ".tga");
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
            textures[t] = device->loadTexture(path.string(), 0);
            // A failed load leaves the error set, and every benchmark skips.
            if (!textures[t])
                error = "cannot load " + path.string();
        }
    }
};

Screen& screen() {
    // The window and the GL context are created on the first call only, then reused across every
    // benchmark and argument pair.
    static Screen s;
    return s;
}

// One frame: clear, `quads` sprites of size x size pixels, present. textureRuns = how many consecutive
// sprites share a texture (1: every draw changes the texture, so no two draws can share a GL call).
void frames(benchmark::State& state, int textureRuns) {
    Screen& s = screen();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    GlDevice& dev = *s.device;
    const int quads = static_cast<int>(state.range(0));
    const float size = static_cast<float>(state.range(1));
    std::array<Vertex, 4> v{};
    // The count is read before the loop, so gl_calls/frame covers only the timed frames.
    std::uint64_t glCallsBefore = dev.glDrawCalls();
    for (auto _ : state) {
        dev.beginScene();
        dev.clear(0xFF203040);
        dev.setAlphaBlend(true);
        dev.setBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        dev.setFilter(Filter::Linear, Filter::Linear);
        for (int i = 0; i < quads; ++i) {
            // Multiplying by 37 and 53 scatters the sprites: i = 30 gives x = 1110 % 768 = 342.
            float x = static_cast<float>((i * 37) % (kW - 32));
            float y = static_cast<float>((i * 53) % (kH - 32));
            v[0] = {x, y, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0};
            v[1] = {x + size, y, 0.5f, 1.0f, 0xFFFFFFFF, 1, 0};
            v[2] = {x + size, y + size, 0.5f, 1.0f, 0xFFFFFFFF, 1, 1};
            v[3] = {x, y + size, 0.5f, 1.0f, 0xFFFFFFFF, 0, 1};
            // Runs of 16 give sprites 0–15 the first texture and sprites 16–31 the second; with 1
            // << 30, any i below that gives index 0, so one texture serves the whole frame.
            dev.setTexture(s.textures[(i / textureRuns) % 2].get());
            // A fan of 4 vertices is 2 triangles, one sprite per draw call.
            dev.draw(Primitive::TriangleFan, 2, v.data());
        }
        dev.endScene();
        dev.present();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * quads, benchmark::Counter::kIsRate);
    // Fewer GL calls than quads per frame means the device joined consecutive draws with the same
    // texture into one call.
    state.counters["gl_calls/frame"] = benchmark::Counter(
        static_cast<double>(dev.glDrawCalls() - glCallsBefore) / static_cast<double>(state.iterations()));
}

void SameTexture(benchmark::State& state) {
    frames(state, 1 << 30);
}
void RunsOf16(benchmark::State& state) {
    frames(state, 16);
}
void TextureEveryDraw(benchmark::State& state) {
    frames(state, 1);
}

// Each pair is {quads, sprite size}; 5000 sprites of 4 pixels show the cost per draw with little
// fill.
BENCHMARK(SameTexture)
    ->Args({2000, 32})
    ->Args({5000, 32})
    ->Args({5000, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RunsOf16)
    ->Args({2000, 32})
    ->Args({5000, 32})
    ->Args({5000, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TextureEveryDraw)
    ->Args({2000, 32})
    ->Args({5000, 32})
    ->Args({5000, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
