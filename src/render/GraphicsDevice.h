#pragma once
// The one drawing device of a program, put into a fixed 2-D state at every frame start.
#include <cstdint>
#include <memory>

#include "platform/DrawDevice.h"
#include "platform/Window.h"

namespace render {

class GraphicsDevice {
  public:
    explicit GraphicsDevice(platform::GraphicsSystem& system) : system_(system) {}
    ~GraphicsDevice() { release(); }
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // Stores the window, the mode and the size; creates nothing.
    void setup(platform::Window& window, bool fullscreen, int width, int height);

    // Creates the device in the window given to setup. A device that still exists from an
    // earlier create (the reload after a reset) is kept, so nothing that points at it dangles;
    // the viewport is set again either way. False when the desktop mode cannot be queried
    // (windowed), when setup was never called or when the device cannot be made.
    bool create();

    // Drops the device; safe to call any number of times.
    void release();

    platform::DrawDevice* device() const { return device_.get(); }
    // Frames simulated unseen: every draw is dropped while this is on (see DrawDevice).
    void setDrawsDiscarded(bool discarded) {
        if (device_)
            device_->setDrawsDiscarded(discarded);
    }

    // Clears the target, sets the fixed frame state and begins the scene.
    void beginFrame(std::uint32_t clearColour);
    void endScene();
    // False when the frame could not be shown (no device, or the device is lost).
    bool present();

    // The presentation parameters create uses; also what a reset after a lost device needs.
    // Windowed: asks for the desktop mode (its outcome goes to lastResult()).
    platform::PresentParameters buildPresentParameters();

    // Outcome of the last desktop-mode query or device creation.
    bool lastResult() const { return lastResult_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool fullscreen() const { return fullscreen_; }

    // Magnification and minification filter set at every frame start (1 point, 2 linear).
    platform::Filter textureFilter = platform::Filter::Linear;

  private:
    platform::GraphicsSystem& system_;
    platform::Window* window_ = nullptr;
    int width_ = 640;
    int height_ = 480;
    bool fullscreen_ = true;
    std::unique_ptr<platform::DrawDevice> device_;
    bool lastResult_ = true;
};

}  // namespace render
