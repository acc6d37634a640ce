#include "platform/real/SystemClock.h"

#include <time.h>

#include <cstdint>

namespace platform {

// The monotonic clock counts from boot and never jumps with the wall clock; time the machine
// spends asleep is left out, so a resumed game does not advance by the whole sleep. Truncated to
// 32 bits: callers take differences of wrapping counts.
std::uint32_t SystemClock::ticks() const {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

}  // namespace platform
