#pragma once
// The editor's services on the real desktop: the SDL window, OpenGL drawing, SDL mouse,
// keyboard and clock. The editor program and its frame benchmark both run on this.
#include <memory>
#include <string>

#include "app/Config.h"
#include "editor/EditorProgram.h"
#include "platform/real/GlDevice.h"
#include "platform/real/SdlKeyboard.h"
#include "platform/real/SdlMouse.h"
#include "platform/real/SdlWindow.h"
#include "platform/real/SystemClock.h"

namespace editor {

class EditorPlatform {
  public:
    // The window at the configured size and mode; nullptr with the reason in `error` when there
    // is no display or the window cannot be made.
    static std::unique_ptr<EditorPlatform> open(const app::GameConfig& config, std::string& error);

    EditorServices services() { return {*window_, graphics_, mice_, keyboard_, clock_}; }
    platform::SdlWindow& window() { return *window_; }
    // Why the drawing device could not be made, if it could not.
    const std::string& graphicsError() const { return graphics_.lastError(); }

  private:
    EditorPlatform() = default;

    std::unique_ptr<platform::SdlWindow> window_;
    platform::GlGraphicsSystem graphics_;
    platform::SdlMouseSystem mice_;
    platform::SdlKeyboard keyboard_;
    platform::SystemClock clock_;
};

}  // namespace editor
