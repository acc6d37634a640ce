#pragma once
// The game program: owns every long-lived object for the whole run, brings them up in order,
// runs one frame at a time and takes them down in order. The platform services (window,
// drawing system, mouse, keyboard, clock) are handed in, so the whole life cycle also runs
// against the test implementations.
#include <string>

#include "input/InputDevices.h"
#include "platform/Clock.h"
#include "platform/DrawDevice.h"
#include "platform/Keyboard.h"
#include "platform/Mouse.h"
#include "platform/Window.h"
#include "render/GraphicsDevice.h"
#include "shell/Assets.h"
#include "shell/Config.h"
#include "shell/FrameTimer.h"

namespace shell {

struct PlatformServices {
    platform::Window& window;
    platform::GraphicsSystem& graphics;
    platform::MouseSystem& mice;
    const platform::Keyboard& keyboard;
    const platform::Clock& clock;
};

inline constexpr const char* kTitleFontFile = "astonish.ttf";
inline constexpr const char* kTextFontFile = "Apple Butter.ttf";
inline constexpr std::uint32_t kClearColour = 0xFFFFFFFFu;
inline constexpr std::uint32_t kPointerColour = 0x80FFFFFFu;

class GameProgram {
  public:
    GameProgram(const GameConfig& config, PlatformServices services);
    ~GameProgram();
    GameProgram(const GameProgram&) = delete;
    GameProgram& operator=(const GameProgram&) = delete;

    // Brings every subsystem up in order. False, with the cause in `error`, when the drawing
    // device cannot be made; everything started so far has been taken down again then.
    bool start(std::string& error);
    // Pumps window events and runs frames until the program is asked to quit.
    void run();
    // One frame: device check, clock, mouse, drawing, present.
    void runFrame();
    // Takes everything down in order; safe to call twice.
    void shutdown();

    const GameConfig& config() const { return config_; }
    render::GraphicsDevice& graphics() { return graphics_; }
    input::InputDevices& input() { return input_; }
    GameAssets& assets() { return assets_; }
    FrameTimer& timer() { return timer_; }

  private:
    void clampCursor();
    void drawPointer();

    GameConfig config_;
    PlatformServices platform_;
    render::GraphicsDevice graphics_;
    input::InputDevices input_;
    GameAssets assets_;
    FrameTimer timer_;
    bool fontsRegistered_ = false;
    bool started_ = false;
};

}  // namespace shell
