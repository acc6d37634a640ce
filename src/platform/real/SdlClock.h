#pragma once
#include "platform/Clock.h"

namespace platform {

// Milliseconds since SDL started, wrapping at 32 bits like the classic tick count.
class SdlClock : public Clock {
  public:
    std::uint32_t ticks() const override;
};

}  // namespace platform
