#include "platform/real/SdlVideo.h"

#include <SDL.h>

namespace platform {

bool ensureVideo(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    error = std::string("cannot open the display: ") + SDL_GetError();
    return false;
}

}  // namespace platform
