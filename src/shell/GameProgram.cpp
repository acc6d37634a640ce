#include "shell/GameProgram.h"

#include <cstdlib>

namespace shell {

GameProgram::GameProgram(const GameConfig& config, PlatformServices services)
    : config_(config), platform_(services), graphics_(services.graphics), input_(services.mice) {}

GameProgram::~GameProgram() {
    shutdown();
}

bool GameProgram::start(std::string& error) {
    graphics_.setup(platform_.window, config_.fullscreen, config_.width, config_.height);
    graphics_.textureFilter = static_cast<platform::Filter>(config_.textureFilter);

    // The two display faces come from files in the working directory.
    platform_.graphics.addFontFile(kTitleFontFile);
    platform_.graphics.addFontFile(kTextFontFile);
    fontsRegistered_ = true;

    if (!assets_.loadAllAssets(graphics_, input_, platform_.window)) {
        platform_.graphics.removeFontFile(kTitleFontFile);
        platform_.graphics.removeFontFile(kTextFontFile);
        fontsRegistered_ = false;
        error = "cannot create the drawing device";
        return false;
    }

    timer_.start(20.0f, platform_.clock);
    input_.setSensitivity(0.75f);
    // All randomness of the game comes from this one generator.
    std::srand(platform_.clock.ticks());
    started_ = true;
    return true;
}

void GameProgram::run() {
    while (platform_.window.pumpEvents())
        runFrame();
}

void GameProgram::clampCursor() {
    if (input_.cursorX < 0)
        input_.cursorX = 0;
    if (input_.cursorX > config_.width)
        input_.cursorX = static_cast<float>(config_.width);
    if (input_.cursorY < 0)
        input_.cursorY = 0;
    if (input_.cursorY > config_.height)
        input_.cursorY = static_cast<float>(config_.height);
}

void GameProgram::drawPointer() {
    // The game starts on the title screen, where the pointer is the cursor image.
    assets_.cursor.draw(input_.cursorX, input_.cursorY, false, kPointerColour);
}

void GameProgram::runFrame() {
    platform::DrawDevice* device = graphics_.device();
    if (!device)
        return;
    switch (device->state()) {
        case platform::DeviceState::Lost:
            // Nothing runs while the device is gone, not even the clock.
            return;
        case platform::DeviceState::NeedsReset:
            assets_.releaseAllAssets();
            device->reset(graphics_.buildPresentParameters());
            if (!assets_.loadAllAssets(graphics_, input_, platform_.window))
                platform_.window.requestQuit();
            // The time spent without a device is not played.
            timer_.lastTick = platform_.clock.ticks();
            break;
        case platform::DeviceState::Ok:
            break;
    }

    timer_.update();
    input_.poll();
    clampCursor();

    graphics_.beginFrame(kClearColour);
    drawPointer();
    graphics_.endScene();
    graphics_.present();
}

void GameProgram::shutdown() {
    if (!started_)
        return;
    started_ = false;
    if (fontsRegistered_) {
        platform_.graphics.removeFontFile(kTitleFontFile);
        platform_.graphics.removeFontFile(kTextFontFile);
        fontsRegistered_ = false;
    }
    assets_.releaseAllAssets();
    input_.release();
    graphics_.release();
}

}  // namespace shell
