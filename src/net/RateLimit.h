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
//
// Everything an honest host may send one player, against these (largest encodings in brackets):
// - lobby: Lobby [783 B: 16 + two texts of 4 + 255 + eight players of 31 + 1] at most one per
//   HostSession::kLobbyEveryMs (250 ms, so 4 a second) plus one just before Start, whatever the
//   other players do; Start [378 B] and Farewell [205 B] once; the battlefield once per
//   connection, at most 8 MiB in 512 BattlefieldChunks [16,393 B] sent at once. In any second:
//   512 + 4 + 3 = 519 messages (burst 1000) and 8 MiB + 4,608 B of chunk headers + 5 × 783 +
//   378 + 205 < 8.01 MiB (burst 9 MiB, 8 MiB a second); afterwards 5 messages and 4 KiB a second
//   at most (200 and 8 MiB a second).
// - battle: one Step [616 B: 16 + 8 × 11 + 1 + 4 × 128 of jumps] per step and one SeatLost
//   [206 B] per seat lost. The server steps 50 a second and catches up at most 5 steps; the game
//   at most 5 steps a frame from at most 1 s of time owed, so at most 50 + 50 a second: 100
//   messages (burst 10000, 5000 a second) and 62 KB a second (burst 8 MiB, 4 MiB a second).
// - pings: only answers to the player's own pings [6 B] (one a second from the game), each within
//   the host's own budget for him (kBudgets: 10 a second, 20 at once), the same as here.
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
