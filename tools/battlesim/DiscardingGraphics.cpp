/*
 * Provides a graphics system whose device draws nothing, so battle code can run without a window.
 * Textures are decoded from file only to learn their width and height, which is all a
 * MeasuredTexture keeps. desktopMode reports a fixed 1920 x 1080, and createDevice returns a new
 * DiscardingDevice whatever window or parameters it is given.
 */
#include "DiscardingGraphics.h"

#include "platform/real/ImageFile.h"

namespace battlesim {

namespace {

class MeasuredTexture : public platform::Texture {
  public:
    MeasuredTexture(int width, int height) : width_(width), height_(height) {}
    int width() const override { return width_; }
    int height() const override { return height_; }

  private:
    int width_;
    int height_;
};

}  // namespace

std::unique_ptr<platform::Texture> DiscardingDevice::loadTexture(const std::string& path,
                                                                 std::uint32_t colourKey) {
    // Decoded as the game decodes it, then dropped: only the size is kept.
    platform::ImageData image;
    // An unreadable file yields nullptr, so callers see a failed load instead of a zero-sized
    // texture.
    if (!platform::readImageFile(path, colourKey, image))
        return nullptr;
    return std::make_unique<MeasuredTexture>(image.width, image.height);
}

bool DiscardingGraphics::desktopMode(int& width, int& height) {
    width = 1920;
    height = 1080;
    return true;
}

std::unique_ptr<platform::DrawDevice> DiscardingGraphics::createDevice(platform::Window&,
                                                                       const platform::PresentParameters&,
                                                                       int, int) {
    return std::make_unique<DiscardingDevice>();
}

}  // namespace battlesim
