#pragma once
// The drawing device on OpenGL 3.3 core (through libepoxy), and the system that creates it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/DrawDevice.h"

namespace platform {

class FontLibrary;

// What the real device offers beyond the drawing interface: read-back for tests, and switches
// and counters for benchmarks.
class GlDevice : public DrawDevice {
  public:
    // The back buffer as ARGB, rows top to bottom, backBufferWidth() x backBufferHeight().
    // Draws still pending are finished first. Call before present().
    virtual bool readPixels(std::vector<std::uint32_t>& argb) = 0;
    // Present waits for the display's refresh when on (the default).
    virtual void setVsync(bool on) = 0;
    virtual int backBufferWidth() const = 0;
    virtual int backBufferHeight() const = 0;
    // GL calls issued for the draws so far (drawn batches), for measurements.
    virtual std::uint64_t glDrawCalls() const = 0;

    // The device's shortcuts, both on by default. Turning one off gives the same pixels more
    // slowly: for measurements and for tests that compare the two.
    struct Tuning {
        bool drawToWindow = true;        // else always through the off-screen buffer
        bool skipOpaqueBlending = true;  // else blend opaque batches too
    };
    virtual void setTuning(const Tuning& tuning) = 0;
    // Whether frames go straight into the window (no scaling and no 16-bit buffer needed).
    virtual bool drawingToWindow() const = 0;

    // Pixels written between the two calls (every draw's covered pixels, overdraw counted).
    virtual void beginPixelCount() = 0;
    virtual std::uint64_t endPixelCount() = 0;
    // Draws everything issued so far and waits until it is done.
    virtual void finish() = 0;
};

class GlGraphicsSystem : public GraphicsSystem {
  public:
    GlGraphicsSystem();
    ~GlGraphicsSystem() override;
    GlGraphicsSystem(const GlGraphicsSystem&) = delete;
    GlGraphicsSystem& operator=(const GlGraphicsSystem&) = delete;

    bool desktopMode(int& width, int& height) override;
    // `window` must be an SdlWindow. nullptr on failure, with the cause in lastError().
    std::unique_ptr<DrawDevice> createDevice(Window& window, const PresentParameters& params,
                                             int viewportWidth, int viewportHeight) override;
    std::unique_ptr<GlDevice> createGlDevice(Window& window, const PresentParameters& params,
                                             int viewportWidth, int viewportHeight);
    bool addFontFile(const std::string& path) override;
    bool removeFontFile(const std::string& path) override;

    const std::string& lastError() const { return error_; }

  private:
    std::shared_ptr<FontLibrary> fonts_;
    std::string error_;
};

}  // namespace platform
