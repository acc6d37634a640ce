#pragma once
// The battlefield a joining player lacks, sent by the host in chunks and checked by its hash.
// The receiver keeps it under a name it makes from the hash, never one the host sends.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/Messages.h"

namespace net {

// The battlefield's bytes as the host sends them, in order.
std::vector<BattlefieldChunk> chunksOf(std::string_view bytes);

class BattlefieldReceiver {
  public:
    // Expects `size` bytes (at most the battlefield reader's limit) with `hash`. It never holds
    // more than `size` bytes.
    BattlefieldReceiver(std::uint32_t size, std::uint64_t hash);
    // Takes the next chunk. False, for good, on a chunk out of order, empty or past the size, or
    // when the last byte is in and the hash does not match; failure() then says which.
    bool add(const BattlefieldChunk& chunk);
    bool failed() const { return !failure_.empty(); }
    // The line to show when it failed: "The host's battlefield did not arrive whole.", "... does
    // not match its check." or "... is larger than this game takes (8 MiB).".
    const std::string& failure() const { return failure_; }
    // Every byte arrived and the hash matches (checked once, as the last byte arrives).
    bool complete() const { return complete_; }
    const std::string& bytes() const { return bytes_; }
    std::uint32_t expected() const { return size_; }

  private:
    void check();
    std::uint32_t size_;
    std::uint64_t hash_;
    std::string bytes_;
    std::string failure_;
    bool complete_ = false;
};

// The file name the receiver gives a battlefield with this hash, e.g. "Net-0123456789abcdef.bfd".
std::string receivedBattlefieldName(std::uint64_t hash);

// Writes a complete battlefield into `folder` under receivedBattlefieldName(); the path, or
// empty with the reason in `error`.
std::string storeReceivedBattlefield(const std::string& folder, const BattlefieldReceiver& received,
                                     std::string& error);

}  // namespace net
