#pragma once
#include <string>

namespace platform {

// Opens SDL's video subsystem (the display connection) once for the rest of the process. It is
// never closed: closing the display unloads the GL driver, which keeps allocations for the life of
// the process and must not be unloaded under them. False, with the cause, when there is no display,
// including when SDL could only fall back to a driver that shows nothing (offscreen, dummy) and
// the user did not ask for it through SDL_VIDEODRIVER.
bool ensureVideo(std::string& error);

}  // namespace platform
