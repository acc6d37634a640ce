#include "platform/real/SdlClock.h"

#include <SDL.h>

namespace platform {

// Truncated to 32 bits: callers take differences of wrapping counts.
std::uint32_t SdlClock::ticks() const {
    return static_cast<std::uint32_t>(SDL_GetTicks64());
}

}  // namespace platform
