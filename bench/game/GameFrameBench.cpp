// Timed runs of the real game at 1024 × 768 under the X display (present not waiting for the
// display). Run in any directory: game_frame_bench <data dir> [options].
//
// The parent process starts itself again for each measurement, so every figure comes from a fresh
// process and the allocator setting can differ between them:
//  - start-up to the first title frame, five starts, median;
//  - per texture filter (point, linear): in one process, blocks of whole battle frames, frames
//    that only clear and present, fill-floor frames (the pixels a battle frame writes, drawn as
//    full-screen blended quads in one call), and frames of a bare SDL window that only clears
//    and swaps, interleaved; medians of the blocks;
//  - the battle frame split by layer (the drawing finished at the end of every layer).
// Options: --blocks N (default 9), --frames N per block (default 60), --layers-only,
// --compare (each figure also with the device's shortcuts and the allocator setting off),
// --recording (only the battle frame, in processes that record the battle's replay and processes
// that do not, alternating, six of each), --network (the same with processes that host a network
// battle on the loopback address, a second player joined from a thread of their own, and
// processes that fight the battle alone).
#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RunningGame.h"
#include "net/Session.h"
#include "platform/MemoryPolicy.h"
#include "platform/real/GlDevice.h"
#include "render/LayerMarks.h"
#include "shell/GameProgram.h"
#include "shell/RealPlatform.h"

namespace {

using namespace game_bench;

constexpr int kWidth = kBenchWidth;
constexpr int kHeight = kBenchHeight;

struct Options {
    std::string dataDir;
    std::string child;  // "", "startup", "frames", "layers"
    int filter = 1;     // 1 point, 2 linear
    int blocks = 9;
    int frames = 60;
    bool keepMemory = true;
    bool shortcuts = true;
    bool layersOnly = false;
    bool compare = false;
    bool recording = false;
    std::string recordInto;  // a child's replay folder; empty: the battle is not recorded
    bool networkComparison = false;
    bool hostNetwork = false;  // a child: the battle is a network battle with a second player
};

// A second player of a network battle on a thread of its own, as another machine would be: he
// joins, says ready, takes every step and sends his requests, walking and firing.
class JoinedPlayer {
  public:
    bool join(std::uint16_t port, const std::string& version) {
        std::string error;
        auto transport = net::Transport::connect("127.0.0.1", port, error);
        if (!transport)
            return false;
        session_ = std::make_unique<net::PeerSession>(
            std::move(transport), net::Hello{net::kProtocolVersion, version, "Bob", net::Side::Axis});
        thread_ = std::thread([this] { run(); });
        return true;
    }
    ~JoinedPlayer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

  private:
    void run() {
        const Clock::time_point t0 = Clock::now();
        std::uint32_t steps = 0;
        while (!stop_) {
            const auto now = static_cast<std::uint32_t>(msSince(t0));
            session_->pump(now, 2);
            if (session_->lobby() && !ready_) {
                session_->setReady(true);
                ready_ = true;
            }
            while (session_->lockstep().next())
                ++steps;
            net::SeatInput in;
            in.keys = (steps / 150) % 2 ? replay::kKeyLeft : replay::kKeyRight;
            in.aimX = 600.0f + static_cast<float>(steps % 200);
            in.aimY = -300.0f;
            in.buttons = steps % 40 < 5 ? replay::kLeftHeld | replay::kLeftClicked : 0;
            session_->sendInput(in);
        }
        session_->leave();
    }
    std::unique_ptr<net::PeerSession> session_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool ready_ = false;
};

// The battle of startBattle() hosted as a network battle on the loopback address, with a second
// player joined; false when it could not be set up.
bool startNetworkBattle(RunningGame& run, JoinedPlayer& player) {
    run.device->setVsync(false);
    run.game->setReplays("", "bench");
    run.game->netForm().battlefield = world::MapCycle().firstMap();
    const auto port = static_cast<std::uint16_t>(30000 + ::getpid() % 20000);
    run.game->netForm().hostPort = std::to_string(port);
    run.game->menus().title.visible = false;
    std::string error;
    if (!run.game->hostNetworkBattle(error) || !player.join(port, "bench")) {
        std::fprintf(stderr, "cannot host: %s\n", error.c_str());
        return false;
    }
    const Clock::time_point t = Clock::now();
    while (msSince(t) < 15000.0 && !run.game->startNetworkBattle())
        run.battleFrame();
    if (!run.game->network() || !run.game->network()->inBattle)
        return false;
    const Clock::time_point warm = Clock::now();
    while (msSince(warm) < 15000.0 && (run.game->allied().soldierCount() < run.game->allied().maxSoldiers ||
                                       run.game->axis().soldierCount() < 2))
        run.battleFrame();
    return true;
}

// `screens` full screens of pixels as full-screen quads of the sky's image, blended, in one draw
// call (the last quad covers the fraction left over), between a clear and a present.
class FillFloor {
  public:
    FillFloor(platform::GlDevice& device, const platform::Texture* texture, int filter)
        : device_(device), texture_(texture), filter_(filter) {}

    void setScreens(double screens) {
        vertices_.clear();
        const float tw = texture_ ? static_cast<float>(texture_->width()) : 1.0f;
        const float th = texture_ ? static_cast<float>(texture_->height()) : 1.0f;
        for (double left = screens; left > 0.0; left -= 1.0) {
            const float h = static_cast<float>(std::min(left, 1.0) * kHeight);
            // A translucent tint so that every pixel really blends.
            const std::uint32_t c = 0xC0FFFFFF;
            const platform::Vertex a{0.0f, 0.0f, 0.5f, 1.0f, c, 0.0f, 0.0f};
            const platform::Vertex b{kWidth, 0.0f, 0.5f, 1.0f, c, kWidth / tw, 0.0f};
            const platform::Vertex d{kWidth, h, 0.5f, 1.0f, c, kWidth / tw, h / th};
            const platform::Vertex e{0.0f, h, 0.5f, 1.0f, c, 0.0f, h / th};
            vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
        }
    }

    void frame() {
        device_.clear(shell::kClearColour);
        device_.beginScene();
        device_.setAlphaBlend(true);
        device_.setBlend(platform::BlendFactor::SrcAlpha, platform::BlendFactor::InvSrcAlpha);
        const auto f = filter_ == 1 ? platform::Filter::Point : platform::Filter::Linear;
        device_.setFilter(f, f);
        device_.setAddressMode(platform::AddressMode::Wrap, platform::AddressMode::Wrap);
        device_.setTexture(texture_);
        device_.draw(platform::Primitive::TriangleList, static_cast<int>(vertices_.size() / 3),
                     vertices_.data());
        device_.endScene();
        device_.present();
    }

  private:
    platform::GlDevice& device_;
    const platform::Texture* texture_;
    int filter_;
    std::vector<platform::Vertex> vertices_;
};

// A second window of the same size with its own GL context that only clears and swaps: what a
// frame costs at the least on this display.
class BareWindow {
  public:
    bool open() {
        window_ = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
        if (!window_)
            return false;
        context_ = SDL_GL_CreateContext(window_);
        if (!context_)
            return false;
        SDL_GL_MakeCurrent(window_, context_);
        SDL_GL_SetSwapInterval(0);
        return true;
    }
    void frame() {
        SDL_GL_MakeCurrent(window_, context_);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window_);
    }
    ~BareWindow() {
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
    }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

template <typename F>
double msPerFrame(int frames, F&& frame) {
    const Clock::time_point t = Clock::now();
    for (int i = 0; i < frames; ++i)
        frame();
    return msSince(t) / frames;
}

int runStartup(const Options& options) {
    const Clock::time_point launch = Clock::now();
    RunningGame run;
    if (!run.open(options.filter, true))
        return 1;
    std::printf("%.1f\n", msSince(launch));
    return 0;
}

int runFrames(const Options& options) {
    RunningGame run;
    if (!run.open(options.filter, options.shortcuts))
        return 1;
    platform::GlDevice& device = *run.device;
    BareWindow bare;
    if (!bare.open()) {
        std::fprintf(stderr, "no bare window: %s\n", SDL_GetError());
        return 1;
    }
    device.beginScene();  // the game's context again
    if (!options.recordInto.empty())
        run.game->setReplays(options.recordInto, "bench");
    JoinedPlayer player;
    if (options.hostNetwork) {
        if (!startNetworkBattle(run, player))
            return 1;
    } else {
        run.startBattle();
    }
    FillFloor floor(device, run.game->assets().background.texture(), options.filter);

    std::vector<double> battle, empty, fill, plain, screens, calls;
    for (int block = 0; block < options.blocks; ++block) {
        // The battle block also counts the pixels its frames write.
        const std::uint64_t callsBefore = device.glDrawCalls();
        device.beginScene();
        device.beginPixelCount();
        battle.push_back(msPerFrame(options.frames, [&] { run.battleFrame(); }));
        device.beginScene();
        const double pixels = static_cast<double>(device.endPixelCount()) / options.frames;
        calls.push_back(static_cast<double>(device.glDrawCalls() - callsBefore) / options.frames);
        screens.push_back(pixels / (kWidth * kHeight));
        empty.push_back(msPerFrame(options.frames, [&] { run.emptyFrame(); }));
        floor.setScreens(median(screens));
        fill.push_back(msPerFrame(options.frames, [&] { floor.frame(); }));
        plain.push_back(msPerFrame(options.frames, [&] { bare.frame(); }));
        device.beginScene();
    }
    const double b = median(battle);
    const double e = median(empty);
    const double f = median(fill);
    const double p = median(plain);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%-7s %-5s %-4s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %7.2f %7.0f %6.0f %s\n",
                options.filter == 1 ? "point" : "linear", options.shortcuts ? "on" : "off",
                options.keepMemory ? "keep" : "trim", b, e, f, p, b / f, e / p, median(screens),
                median(calls), usage.ru_maxrss / 1024.0, device.drawingToWindow() ? "window" : "off-screen");
    return 0;
}

// Finishes the drawing at the end of every layer and keeps its time, pixels and GL calls.
class LayerTimer : public render::LayerMarks {
  public:
    explicit LayerTimer(platform::GlDevice& device) : device_(device) {}

    void startFrame() {
        device_.finish();
        order_.clear();
        start_ = Clock::now();
        calls_ = device_.glDrawCalls();
        device_.beginPixelCount();
    }
    void layerDrawn(const char* layer) override {
        const std::uint64_t pixels = device_.endPixelCount();
        device_.finish();
        Layer& l = layers_[layer];
        l.ms.push_back(msSince(start_));
        l.pixels.push_back(static_cast<double>(pixels));
        l.calls.push_back(static_cast<double>(device_.glDrawCalls() - calls_));
        order_.push_back(layer);
        start_ = Clock::now();
        calls_ = device_.glDrawCalls();
        device_.beginPixelCount();
    }
    void endFrame() { layerDrawn("present and simulation"); }

    void print() const {
        std::printf("%-24s %9s %9s %9s\n", "layer", "ms", "screens", "GL calls");
        double total = 0.0;
        for (const std::string& name : order_) {
            const Layer& l = layers_.at(name);
            const double ms = median(l.ms);
            total += ms;
            std::printf("%-24s %9.3f %9.3f %9.1f\n", name.c_str(), ms, median(l.pixels) / (kWidth * kHeight),
                        median(l.calls));
        }
        std::printf("%-24s %9.3f\n", "sum of medians", total);
    }

  private:
    struct Layer {
        std::vector<double> ms, pixels, calls;
    };
    platform::GlDevice& device_;
    std::map<std::string, Layer> layers_;
    std::vector<std::string> order_;
    Clock::time_point start_;
    std::uint64_t calls_ = 0;
};

int runLayers(const Options& options) {
    RunningGame run;
    if (!run.open(options.filter, options.shortcuts))
        return 1;
    run.startBattle();
    LayerTimer timer(*run.device);
    run.game->setLayerMarks(&timer);
    for (int i = 0; i < options.blocks * options.frames; ++i) {
        timer.startFrame();
        run.battleFrame();
        timer.endFrame();
    }
    run.device->endPixelCount();
    run.game->setLayerMarks(nullptr);
    std::printf(
        "battle frame by layer, %s filtering, shortcuts %s, memory %s (the step runs before \"clear\"):\n",
        options.filter == 1 ? "point" : "linear", options.shortcuts ? "on" : "off",
        options.keepMemory ? "kept" : "trimmed");
    timer.print();
    return 0;
}

// Runs this program again with `args` and returns what it printed.
std::string runChild(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

// Battle frames of two kinds of process, point filtering, alternating (A, B, B, A, ...), six of
// each: `extra` are the arguments that make a B process; the medians and their difference.
int runComparison(const Options& options, const char* a, const char* b,
                  const std::vector<std::string>& extra) {
    std::vector<double> as, bs;
    std::printf("battle frame, ms (median of %d blocks of %d frames per process):\n", options.blocks,
                options.frames);
    for (int i = 0; i < 12; ++i) {
        const bool isB = (i % 4 == 1 || i % 4 == 2);
        std::vector<std::string> args{"game_frame_bench", options.dataDir,
                                      "--child",          "frames",
                                      "--filter",         "1",
                                      "--blocks",         std::to_string(options.blocks),
                                      "--frames",         std::to_string(options.frames)};
        if (isB)
            args.insert(args.end(), extra.begin(), extra.end());
        const std::string line = runChild(args);
        char filter[16] = {}, shortcuts[16] = {}, memory[16] = {};
        double battle = 0.0;
        if (std::sscanf(line.c_str(), "%15s %15s %15s %lf", filter, shortcuts, memory, &battle) != 4) {
            std::fprintf(stderr, "a child failed: %s\n", line.c_str());
            return 1;
        }
        (isB ? bs : as).push_back(battle);
        std::printf("  %-14s %.3f\n", isB ? b : a, battle);
        std::fflush(stdout);
    }
    std::printf("median %s %.3f ms, %s %.3f ms: %+.2f %%\n", a, median(as), b, median(bs),
                (median(bs) / median(as) - 1.0) * 100.0);
    return 0;
}

// With and without the replay recorded.
int runRecordingComparison(const Options& options) {
    const std::string folder = "/tmp/velmora-bench-replays-" + std::to_string(::getpid());
    const int status = runComparison(options, "not recording", "recording", {"--record-into", folder});
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}

// A network battle hosted on the loopback address with a second player, and the battle alone.
int runNetworkComparison(const Options& options) {
    return runComparison(options, "alone", "network", {"--host-network"});
}

int runParent(const Options& options) {
    auto args = [&](const std::string& child, int filter, bool shortcuts, bool keep) {
        return std::vector<std::string>{"game_frame_bench",
                                        options.dataDir,
                                        "--child",
                                        child,
                                        "--filter",
                                        std::to_string(filter),
                                        "--blocks",
                                        std::to_string(options.blocks),
                                        "--frames",
                                        std::to_string(options.frames),
                                        shortcuts ? "--shortcuts" : "--no-shortcuts",
                                        keep ? "--keep-memory" : "--trim-memory"};
    };
    struct Variant {
        bool shortcuts;
        bool keep;
    };
    if (options.recording)
        return runRecordingComparison(options);
    if (options.networkComparison)
        return runNetworkComparison(options);
    std::vector<Variant> variants{{true, true}};
    if (options.compare)
        variants = {{true, true}, {false, false}, {false, true}};

    if (!options.layersOnly) {
        std::vector<double> starts;
        std::printf("start-up to the first title frame, ms:");
        for (int i = 0; i < 5; ++i) {
            starts.push_back(std::atof(runChild(args("startup", 2, true, true)).c_str()));
            std::printf(" %.0f", starts.back());
        }
        std::printf("; median %.0f\n\n", median(starts));
        std::fflush(stdout);

        std::printf("%d blocks of %d frames each, medians of the blocks (ms per frame)\n", options.blocks,
                    options.frames);
        std::printf("%-7s %-5s %-4s %9s %9s %9s %9s %7s %7s %7s %7s %6s %s\n", "filter", "short", "mem",
                    "battle", "clr+pres", "floor", "bare", "b/floor", "cp/bare", "screens", "calls", "MB",
                    "target");
        for (int filter : {1, 2}) {
            for (const Variant& v : variants) {
                std::printf("%s", runChild(args("frames", filter, v.shortcuts, v.keep)).c_str());
                std::fflush(stdout);
            }
        }
        std::printf("\n");
    }
    for (int filter : {1, 2}) {
        for (const Variant& v : variants) {
            std::printf("%s\n", runChild(args("layers", filter, v.shortcuts, v.keep)).c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--child")
            options.child = next();
        else if (a == "--filter")
            options.filter = std::atoi(next().c_str()) == 2 ? 2 : 1;
        else if (a == "--blocks")
            options.blocks = std::max(1, std::atoi(next().c_str()));
        else if (a == "--frames")
            options.frames = std::max(1, std::atoi(next().c_str()));
        else if (a == "--shortcuts" || a == "--no-shortcuts")
            options.shortcuts = a == "--shortcuts";
        else if (a == "--keep-memory" || a == "--trim-memory")
            options.keepMemory = a == "--keep-memory";
        else if (a == "--layers-only")
            options.layersOnly = true;
        else if (a == "--compare")
            options.compare = true;
        else if (a == "--recording")
            options.recording = true;
        else if (a == "--record-into")
            options.recordInto = next();
        else if (a == "--network")
            options.networkComparison = true;
        else if (a == "--host-network")
            options.hostNetwork = true;
        else if (options.dataDir.empty())
            options.dataDir = a;
    }
    if (options.dataDir.empty() || ::chdir(options.dataDir.c_str()) != 0) {
        std::fprintf(stderr,
                     "usage: game_frame_bench <data dir> [--blocks N] [--frames N] [--layers-only] "
                     "[--compare] [--recording] [--network]\n");
        return 2;
    }
    // The game's own start: the allocator keeps what it frees.
    if (options.keepMemory)
        platform::keepFreedMemory();
    if (options.child == "startup")
        return runStartup(options);
    if (options.child == "frames")
        return runFrames(options);
    if (options.child == "layers")
        return runLayers(options);
    // The parent's data directory for the children must stay valid after the chdir.
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd))
        options.dataDir = cwd;
    return runParent(options);
}
