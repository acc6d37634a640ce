#pragma once
// The editor program: owns every long-lived object for the whole run, brings them up in order,
// runs one frame at a time and takes them down in order. The platform services are handed in,
// so the whole life cycle also runs against the test implementations.
#include <string>

#include "app/Config.h"
#include "app/FrameTimer.h"
#include "editor/Editor.h"
#include "editor/Shortcuts.h"
#include "input/InputDevices.h"
#include "platform/Clock.h"
#include "platform/DrawDevice.h"
#include "platform/Keyboard.h"
#include "platform/Mouse.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "render/GraphicsDevice.h"

namespace editor {

struct EditorServices {
    platform::Window& window;
    platform::GraphicsSystem& graphics;
    platform::MouseSystem& mice;
    const platform::Keyboard& keyboard;
    const platform::Clock& clock;
};

inline constexpr const char* kEditorTitle = "Velmora Editor";
inline constexpr const char* kMakersNotice = "Made with the Velmora tools";

class EditorProgram {
  public:
    EditorProgram(const app::GameConfig& config, EditorServices services);
    ~EditorProgram();
    EditorProgram(const EditorProgram&) = delete;
    EditorProgram& operator=(const EditorProgram&) = delete;

    // How a play-test starts the game (F5); without it there is no play-test. The launcher must
    // outlive the program.
    void setPlayTest(platform::ProcessLauncher* launcher, std::string gameProgram) {
        editor_.playTest.setup(launcher, std::move(gameProgram));
    }

    // Brings everything up in order. False, with the cause in `error`, when the drawing device
    // cannot be made.
    bool start(std::string& error);
    // Pumps window events and runs frames until the program is asked to quit.
    void run();
    // One frame: device check, clock, mouse, log, hover, panel, panning, tools, scrolling,
    // prompts, drawing, present.
    void runEditorFrame();
    // Takes everything down in order; safe to call twice.
    void shutdown();

    Editor& editor() { return editor_; }
    EditorState& state() { return editor_.state; }
    EditorMap& map() { return *editor_.map; }
    ToolPanel& panel() { return editor_.panel; }
    MessageLog& log() { return editor_.log; }
    input::InputDevices& input() { return input_; }
    render::GraphicsDevice& graphics() { return graphics_; }
    app::FrameTimer& timer() { return timer_; }

  private:
    void findHovers();
    void clampCursor();
    void panelCaptureAndPanning();
    void scrollWithKeys();

    app::GameConfig config_;
    EditorServices platform_;
    render::GraphicsDevice graphics_;
    input::InputDevices input_;
    app::FrameTimer timer_;
    Editor editor_;
    Shortcuts shortcuts_;
    bool started_ = false;
};

}  // namespace editor
