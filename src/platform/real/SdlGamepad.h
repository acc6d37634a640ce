#pragma once
// Game controllers through SDL's game controller layer. The first controller connected steers;
// when it is unplugged the next one connected takes over, and a controller plugged in later is
// picked up at the next poll.
//
// For end-to-end tests, VELMORA_TEST_PAD names a file from which lines such as
//     button a 1
//     axis rightx -0.75
// are read at every poll (SDL's own button and axis names; sticks -1..1, triggers 0..1), and
// "device unplug" / "device plug" detach and attach it again. The
// values are fed into a virtual joystick attached inside the process, so the whole controller
// path (mapping, opening, state) runs as with a real controller. Each rumble asked of it is
// reported as one line "test pad: rumble <low> <high> <ms>" on standard error.
#include <string>

#include "platform/Gamepad.h"

struct _SDL_GameController;
struct _SDL_Joystick;

namespace platform {

class SdlGamepads : public Gamepads {
  public:
    SdlGamepads();
    ~SdlGamepads() override;
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    PadState poll() override;
    void rumble(float strength, int milliseconds) override;

  private:
    void openFeed(const char* path);
    void attachVirtual();
    void detachVirtual();
    void readFeed();
    void applyFeedLine(const std::string& line);

    bool ready_ = false;
    _SDL_GameController* controller_ = nullptr;
    int feedFd_ = -1;
    std::string feedPending_;
    _SDL_Joystick* virtual_ = nullptr;
};

}  // namespace platform
