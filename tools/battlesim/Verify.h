#pragma once
// Re-simulates a recorded battle in the game's own frame, without a window or a sound device,
// and checks every digest the record holds.
#include <iosfwd>
#include <string>

namespace battlesim {

// 0 when the replay reads and every digest matches, with the battle's summary line on `out`; 1
// with the reason on `err` for an unreadable replay or the first mismatch. With `digests`, one
// line "SECONDS DIGEST" per checkpoint goes to `out` as the battle reaches it. The game's data
// (images, menu battlefields) is read from the working directory.
int verifyReplay(const std::string& path, const std::string& version, bool digests, std::ostream& out,
                 std::ostream& err);

}  // namespace battlesim
