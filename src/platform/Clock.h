#pragma once
#include <cstdint>

namespace platform {

// Millisecond tick count; 32-bit and wrapping.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint32_t ticks() const = 0;
};

}  // namespace platform
