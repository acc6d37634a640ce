#pragma once
#include "platform/Clock.h"

namespace platform {

// Milliseconds since the machine started, wrapping at 32 bits like the classic tick count. The
// game seeds its random generator with it, so every start plays differently.
class SystemClock : public Clock {
  public:
    std::uint32_t ticks() const override;
};

}  // namespace platform
