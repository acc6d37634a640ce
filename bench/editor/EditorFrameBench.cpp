// Timed run of the real editor at 1024 × 768 under the X display: whole editor frames with every
// view switched on (the background too) on the largest shipped battlefield, against frames that
// only clear and present, in interleaved blocks so that both see the same load of the machine
// (present not waiting for the display). Prints the medians of the blocks.
// Run in any directory: editor_frame_bench <data dir> [battlefield].
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/EditorPlatform.h"
#include "editor/Prompts.h"
#include "platform/MemoryPolicy.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: editor_frame_bench <data dir> [battlefield]\n");
        return 2;
    }
    const std::string battlefield = argc >= 3 ? argv[2] : "Maps/Ashfields.bfd";
    // The editor's own start: the allocator keeps what it frees.
    platform::keepFreedMemory();
    app::GameConfig config;
    config.width = 1024;
    config.height = 768;
    config.fullscreen = false;
    config.textureFilter = 2;

    std::string error;
    auto platform = editor::EditorPlatform::open(config, error);
    if (!platform) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }
    platform::SdlWindow* window = &platform->window();
    editor::EditorProgram program(config, platform->services());
    if (!program.start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (auto* device = dynamic_cast<platform::GlDevice*>(program.graphics().device()))
        device->setVsync(false);

    editor::loadMap(program.editor(), battlefield);
    std::printf("%s: %s, %d vertices, %d polygons\n", battlefield.c_str(), program.log().line(2).c_str(),
                program.map().terrain.vertexCount(), program.map().terrain.polygonCount());
    program.panel().viewBackground->switchedOn = true;  // every view on
    // Over the middle of the battlefield's ground.
    program.map().terrain.updateMaxX();
    program.state().cameraX = program.map().terrain.maxX / 2 - 512.0f;

    constexpr int kBlocks = 9;
    constexpr int kFrames = 100;
    std::vector<double> empty, frame;
    for (int i = 0; i < 20; ++i) {  // warm-up: textures, shaders, glyphs
        window->pumpEvents();
        program.runEditorFrame();
    }
    for (int block = 0; block < kBlocks; ++block) {
        Clock::time_point t = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            window->pumpEvents();
            program.graphics().beginFrame(0xFFFFFFFFu);
            program.graphics().endScene();
            program.graphics().present();
        }
        empty.push_back(msSince(t) / kFrames);
        t = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            window->pumpEvents();
            program.runEditorFrame();
        }
        frame.push_back(msSince(t) / kFrames);
    }
    const double e = median(empty);
    const double f = median(frame);
    std::printf("clear and present only: %.3f ms per frame (median of %d blocks of %d)\n", e, kBlocks,
                kFrames);
    std::printf("editor frame, every view on: %.3f ms per frame\n", f);
    std::printf("ratio editor / empty: %.2f\n", f / e);
    program.shutdown();
    return 0;
}
