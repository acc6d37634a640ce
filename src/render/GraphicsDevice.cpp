#include "render/GraphicsDevice.h"

namespace render {

void GraphicsDevice::setup(platform::Window& window, bool fullscreen, int width, int height) {
    window_ = &window;
    fullscreen_ = fullscreen;
    width_ = width;
    height_ = height;
}

platform::PresentParameters GraphicsDevice::buildPresentParameters() {
    platform::PresentParameters params;
    if (fullscreen_) {
        // Fullscreen never asks the desktop: a 16-bit back buffer at the configured size.
        params.windowed = false;
        params.backBufferWidth = width_;
        params.backBufferHeight = height_;
        params.format = platform::BufferFormat::R5G6B5;
    } else {
        // Windowed: the back buffer follows the client area and takes the desktop's format.
        int desktopWidth = 0;
        int desktopHeight = 0;
        lastResult_ = system_.desktopMode(desktopWidth, desktopHeight);
        params.windowed = true;
        params.backBufferWidth = 0;
        params.backBufferHeight = 0;
        params.format = platform::BufferFormat::Desktop;
    }
    return params;
}

bool GraphicsDevice::create() {
    if (window_ == nullptr)
        return false;
    lastResult_ = true;
    const platform::PresentParameters params = buildPresentParameters();
    if (!lastResult_)
        return false;
    if (!device_) {
        device_ = system_.createDevice(*window_, params, width_, height_);
        lastResult_ = device_ != nullptr;
        if (!device_)
            return false;
    }
    // The viewport keeps the configured size, also when the back buffer follows the window.
    device_->setViewport(0, 0, width_, height_);
    return true;
}

void GraphicsDevice::release() {
    device_.reset();
}

void GraphicsDevice::beginFrame(std::uint32_t clearColour) {
    if (!device_)
        return;
    device_->clear(clearColour);
    device_->setAlphaBlend(true);
    device_->setBlend(platform::BlendFactor::SrcAlpha, platform::BlendFactor::InvSrcAlpha);
    device_->setFilter(textureFilter, textureFilter);
    device_->beginScene();
}

void GraphicsDevice::endScene() {
    if (device_)
        device_->endScene();
}

bool GraphicsDevice::present() {
    return device_ ? device_->present() : false;
}

}  // namespace render
