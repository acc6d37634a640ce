#pragma once
// The one top-level window of a program and its event pump.
#include <string>

namespace platform {

class Window {
  public:
    virtual ~Window() = default;
    // Handles every waiting event; returns false once the user or the system asked to quit
    // (close box, SIGINT/SIGTERM, or requestQuit()).
    virtual bool pumpEvents() = 0;
    virtual void requestQuit() = 0;
    virtual bool focused() const = 0;
    virtual bool minimised() const = 0;
    virtual bool fullscreen() const = 0;
};

}  // namespace platform
