#pragma once
// A drawing system for the battle runner: its device keeps nothing it is given, but reads every
// image file the way the game's device does, so each image loads, fails and measures exactly as
// in the game.
#include <memory>
#include <string>

#include "platform/DrawDevice.h"
#include "platform/testing/CountingDevice.h"

namespace battlesim {

class DiscardingDevice : public platform::testing::CountingDevice {
  public:
    std::unique_ptr<platform::Texture> loadTexture(const std::string& path, std::uint32_t colourKey) override;
};

class DiscardingGraphics : public platform::GraphicsSystem {
  public:
    bool desktopMode(int& width, int& height) override;
    std::unique_ptr<platform::DrawDevice> createDevice(platform::Window& window,
                                                       const platform::PresentParameters& params,
                                                       int viewportWidth, int viewportHeight) override;
    // Fonts come from the drawing device's own stand-in; nothing is registered.
    bool addFontFile(const std::string&) override { return true; }
    bool removeFontFile(const std::string&) override { return true; }
};

}  // namespace battlesim
