#include "shell/RealPlatform.h"

#include "platform/audio/AudioDevices.h"

namespace shell {

std::unique_ptr<RealPlatform> RealPlatform::open(const GameConfig& config, std::string& error,
                                                 bool prefetchImages) {
    std::unique_ptr<RealPlatform> platform(new RealPlatform());
    // Opening the window mostly waits for the GL driver to load: meanwhile a second core decodes
    // the images the game loads next.
    if (prefetchImages)
        platform->graphics_.prefetchImages(platform::ImagePrefetch::imageFilesUnder(kImageFolder));
    platform->window_ =
        platform::SdlWindow::create("Velmora", config.width, config.height, config.fullscreen, error);
    if (!platform->window_)
        return nullptr;
    // Drawn by the content generator into the data tree; a window without it still works.
    platform->window_->setIcon(kWindowIcon);
    platform->audio_ = platform::openAudioOutput();
    return platform;
}

}  // namespace shell
