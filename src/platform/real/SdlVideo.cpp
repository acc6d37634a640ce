/*
 * Opens SDL's video subsystem once per process. If SDL settled on a driver that shows nothing and
 * the user did not ask for one, the result is refused and the subsystem is closed again, so a
 * later call tries afresh.
 */
#include "platform/real/SdlVideo.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

// Drivers SDL falls back to when no real display answers: the program would run unseen.
bool standInDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

bool driverRequested() {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    return requested != nullptr && *requested != '\0';
}

std::string missingDisplay() {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            named += std::string(named.empty() ? "" : ", ") + variable + "=" + value;
    }
    if (named.empty())
        return "no X11 or Wayland display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return "no display answered (" + named + ")";
}

}  // namespace

bool ensureVideo(std::string& error) {
    // Once video is open, later calls succeed without checking the driver again.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // An explicit SDL_VIDEODRIVER is accepted as it is, even "dummy".
    if (driver != nullptr && standInDriver(driver) && !driverRequested()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "cannot open the display: " + missingDisplay();
        return false;
    }
    return true;
}

}  // namespace platform
