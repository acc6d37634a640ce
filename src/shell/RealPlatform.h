#pragma once
// The game's services on the real desktop (SDL window, OpenGL drawing, SDL input and clock,
// OpenAL sound), opened in the order the game needs them. The game program and its frame
// benchmark both run on this.
#include <memory>
#include <string>

#include "app/Config.h"
#include "platform/AudioOutput.h"
#include "platform/real/GlDevice.h"
#include "platform/real/SdlGamepad.h"
#include "platform/real/SdlKeyboard.h"
#include "platform/real/SdlMouse.h"
#include "platform/real/SdlWindow.h"
#include "platform/real/SystemClock.h"
#include "shell/GameProgram.h"

namespace shell {

// The window icon in the data tree.
inline constexpr const char* kWindowIcon = "icons/velmora.tga";

class RealPlatform {
  public:
    // The window at the configured size and mode; nullptr with the reason in `error` when there
    // is no display or the window cannot be made.
    static std::unique_ptr<RealPlatform> open(const app::GameConfig& config, std::string& error);

    PlatformServices services() { return {*window_, graphics_, mice_, keyboard_, clock_, *audio_}; }
    platform::SdlWindow& window() { return *window_; }
    platform::Gamepads& gamepads() { return *pads_; }
    // Why the drawing device could not be made, if it could not.
    const std::string& graphicsError() const { return graphics_.lastError(); }

  private:
    RealPlatform() = default;

    std::unique_ptr<platform::SdlWindow> window_;
    platform::GlGraphicsSystem graphics_;
    platform::SdlMouseSystem mice_;
    platform::SdlKeyboard keyboard_;
    platform::SystemClock clock_;
    std::unique_ptr<platform::SdlGamepads> pads_;
    // Opened before the sound system and the music player, and destroyed after them: whoever
    // holds the platform destroys the game first.
    std::unique_ptr<platform::AudioOutput> audio_;
};

}  // namespace shell
