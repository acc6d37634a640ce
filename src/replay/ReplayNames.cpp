/*
 * Builds a replay's file name from a start time, shown in local time, and the battlefield's file
 * stem, cut down to letters, digits and hyphens.
 */
#include "replay/ReplayNames.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace replay {

std::string automaticReplayName(std::int64_t when, const std::string& battlefieldName) {
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm local{};
    ::localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    std::string base = std::filesystem::path(battlefieldName).stem().string();
    // The name is ours to make: the battlefield's own name, kept to plain characters.
    for (char& c : base) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            c = '_';
    }
    if (base.empty())
        base = "battle";
    // For example, "Ashfields.bfd" gives "Ashfields"; a stem over 64 characters is cut to 64, so
    // names stay short.
    base.resize(std::min<std::size_t>(base.size(), 64));
    return std::string(stamp) + "_" + base + kReplayExtension;
}

}  // namespace replay
