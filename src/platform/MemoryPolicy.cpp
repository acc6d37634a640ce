#include "platform/MemoryPolicy.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace platform {

bool keepFreedMemory() {
#if defined(M_TRIM_THRESHOLD)
    // Only the top of the heap beyond 256 MiB goes back; the game's whole heap stays far below.
    constexpr int kTrimThreshold = 256 * 1024 * 1024;
    return mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
#else
    return false;
#endif
}

}  // namespace platform
