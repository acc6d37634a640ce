#pragma once
// Re-simulates a recorded battle in the game's own frame, without a window or a sound device,
// and checks every digest the record holds.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "replay/Stream.h"

namespace battlesim {

// 0 when the replay reads and every digest matches, with the battle's summary line on `out`; 1
// with the reason on `err` for an unreadable replay or the first mismatch. With `digests`, one
// line "SECONDS DIGEST" per checkpoint goes to `out` as the battle reaches it. The game's data
// (images, menu battlefields) is read from the working directory. A network battle's replay is
// played again as every machine fought it (replaySeatBattle).
int verifyReplay(const std::string& path, const std::string& version, bool digests, std::ostream& out,
                 std::ostream& err);

// What playing a network battle's replay again found.
struct SeatBattleCheck {
    std::string error;              // the first mismatch, or why it could not be played; "" when none
    std::size_t checkpoints = 0;    // checkpoints compared and found equal
    std::uint32_t steps = 0;        // steps played
    std::int32_t alliedLosses = 0;  // at the last step played
    std::int32_t axisLosses = 0;
    bool alliedBeaten = false;
    bool axisBeaten = false;
};

// Plays the steps of a network battle's replay (record.network()) through the game's battle as
// each machine did: the battlefield loaded from the header's bytes after the generator is set
// from the header, the seats built, every step run with the generator kept between steps (a
// step's jumps set it first), and the digest compared at every checkpoint. It stops at the first
// mismatch, which names the step and the battle's clock. `reached` (if any) hears each
// checkpoint's recomputed digest. Reads the game's images from the working directory.
SeatBattleCheck replaySeatBattle(
    const replay::Replay& record,
    const std::function<void(const replay::Checkpoint&, std::uint64_t)>& reached = {});

}  // namespace battlesim
