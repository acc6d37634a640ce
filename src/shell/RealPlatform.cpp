#include "shell/RealPlatform.h"

#include "platform/audio/AudioDevices.h"

namespace shell {

std::unique_ptr<RealPlatform> RealPlatform::open(const app::GameConfig& config, std::string& error) {
    std::unique_ptr<RealPlatform> platform(new RealPlatform());
    platform->window_ = platform::SdlWindow::create("Velmora", config.width, config.height, config.fullscreen,
                                                    error, platform::WindowPlacement::TopLeft);
    if (!platform->window_)
        return nullptr;
    // Drawn by the content generator into the data tree; a window without it still works.
    platform->window_->setIcon(kWindowIcon);
    platform->audio_ = platform::openAudioOutput();
    platform->pads_ = std::make_unique<platform::SdlGamepads>();
    return platform;
}

}  // namespace shell
