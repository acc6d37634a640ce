/*
 * Per-channel token buckets that start full at each channel's burst and refill with elapsed time.
 * allow either spends one message plus the message's bytes, or refuses and counts the refusal. The
 * budgets array is held by pointer, so it must outlive this object.
 */
#include "net/RateLimit.h"

#include <algorithm>

namespace net {

RateLimit::RateLimit(const std::array<Budget, kChannelCount>& budgets) : budgets_(&budgets) {
    for (std::size_t c = 0; c < buckets_.size(); ++c) {
        buckets_[c].messages = budgets[c].messageBurst;
        buckets_[c].bytes = budgets[c].byteBurst;
    }
}

bool RateLimit::allow(Channel channel, std::size_t bytes, std::uint32_t nowMs) {
    if (channel >= kChannelCount) {
        ++dropped_;
        return false;
    }
    Bucket& b = buckets_[channel];
    const Budget& budget = (*budgets_)[channel];
    // The first call on a channel only sets its clock. Example: 250 ms at 60 messages a second
    // adds 15 messages, capped at the burst.
    if (b.started) {
        // Wrapping millisecond clock: the difference is right across the wrap.
        const double seconds = static_cast<double>(static_cast<std::uint32_t>(nowMs - b.lastMs)) / 1000.0;
        b.messages = std::min(budget.messageBurst, b.messages + seconds * budget.messagesPerSecond);
        b.bytes = std::min(budget.byteBurst, b.bytes + seconds * budget.bytesPerSecond);
    }
    b.started = true;
    b.lastMs = nowMs;
    const double size = static_cast<double>(bytes);
    // A refused message takes nothing from either bucket, and one larger than the byte burst is
    // always refused.
    if (b.messages < 1.0 || b.bytes < size) {
        ++dropped_;
        return false;
    }
    b.messages -= 1.0;
    b.bytes -= size;
    return true;
}

}  // namespace net
