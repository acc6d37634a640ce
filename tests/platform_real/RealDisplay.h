#pragma once
// Window and device for tests that need the X server; they skip when no display is set.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/real/GlDevice.h"
#include "platform/real/SdlWindow.h"

namespace realtest {

inline bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

#define REQUIRE_DISPLAY()                        \
    do {                                         \
        if (!realtest::haveDisplay())            \
            GTEST_SKIP() << "no DISPLAY is set"; \
    } while (0)

// A window of some other platform: the real devices must refuse it.
struct NotSdlWindow : platform::Window {
    bool pumpEvents() override { return true; }
    void requestQuit() override {}
    bool focused() const override { return true; }
    bool minimised() const override { return false; }
    bool fullscreen() const override { return false; }
};

struct Screen {
    std::unique_ptr<platform::SdlWindow> window;
    std::unique_ptr<platform::GlGraphicsSystem> system;
    std::unique_ptr<platform::GlDevice> device;
    std::string error;

    bool open(int w, int h, bool fullscreen,
              platform::BufferFormat format = platform::BufferFormat::Desktop) {
        window = platform::SdlWindow::create("Velmora test", w, h, fullscreen, error);
        if (!window)
            return false;
        system = std::make_unique<platform::GlGraphicsSystem>();
        platform::PresentParameters params;
        params.windowed = !fullscreen;
        params.backBufferWidth = fullscreen ? w : 0;
        params.backBufferHeight = fullscreen ? h : 0;
        params.format = format;
        device = system->createGlDevice(*window, params, w, h);
        if (!device)
            error = system->lastError();
        return device != nullptr;
    }
    // Device before window: the context belongs to the window.
    void close() {
        device.reset();
        system.reset();
        window.reset();
    }
};

}  // namespace realtest
