#pragma once
// What the end-to-end tests read back from the replay a battle left: the frames' requests, in
// runs of frames, so a test can say what the player's devices asked for and when.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "replay/ReplayFile.h"

namespace testsupport {

// The newest replay in `folder`, or an empty path.
inline std::filesystem::path newestReplay(const std::filesystem::path& folder) {
    std::filesystem::path newest;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".vmr" &&
            (newest.empty() || entry.last_write_time() > std::filesystem::last_write_time(newest)))
            newest = entry.path();
    }
    return newest;
}

// How many separate runs of frames satisfy `test` (a held request counts once however long).
template <class Test>
int runsOf(const std::vector<replay::FrameInput>& frames, Test test) {
    int runs = 0;
    bool previous = false;
    for (const replay::FrameInput& f : frames) {
        const bool now = test(f);
        runs += now && !previous;
        previous = now;
    }
    return runs;
}

}  // namespace testsupport
