#pragma once
// A budget of messages and bytes per channel for each peer: what a peer sends beyond it is
// dropped, so no peer can make another one work or allocate without end.
#include <array>
#include <cstddef>
#include <cstdint>

#include "net/Messages.h"

namespace net {

struct Budget {
    double messagesPerSecond;
    double messageBurst;
    double bytesPerSecond;
    double byteBurst;
};

// What a peer may send on each channel. The battle's channel carries 50 inputs a second and a
// digest; the lobby's carries the battlefield in chunks from the host.
inline constexpr std::array<Budget, kChannelCount> kBudgets{{
    {60.0, 200.0, 4.0 * 1024 * 1024, 9.0 * 1024 * 1024},  // lobby
    {150.0, 400.0, 64.0 * 1024, 256.0 * 1024},            // battle (the host paces it by its steps instead)
    {10.0, 20.0, 1024.0, 2048.0},                         // pings
}};

// What a player takes from the host: the battle's channel carries the steps, which come faster
// than 50 a second while a player catches up. A host that goes over this is not one to play with.
inline constexpr std::array<Budget, kChannelCount> kHostBudgets{{
    {200.0, 1000.0, 8.0 * 1024 * 1024, 9.0 * 1024 * 1024},    // lobby: the battlefield in chunks
    {5000.0, 10000.0, 4.0 * 1024 * 1024, 8.0 * 1024 * 1024},  // battle
    {10.0, 20.0, 1024.0, 2048.0},                             // pings
}};

class RateLimit {
  public:
    explicit RateLimit(const std::array<Budget, kChannelCount>& budgets = kBudgets);
    // True when a message of `bytes` on `channel` at `nowMs` is within the budget (and is then
    // counted against it).
    bool allow(Channel channel, std::size_t bytes, std::uint32_t nowMs);
    std::uint32_t dropped() const { return dropped_; }

  private:
    struct Bucket {
        double messages;
        double bytes;
        std::uint32_t lastMs = 0;
        bool started = false;
    };
    const std::array<Budget, kChannelCount>* budgets_;
    std::array<Bucket, kChannelCount> buckets_;
    std::uint32_t dropped_ = 0;
};

}  // namespace net
