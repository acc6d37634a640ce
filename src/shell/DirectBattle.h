#pragma once
// Starting the game straight into a battle on a given battlefield file, as the editor's
// play-test does: "--battlefield FILE [--side allied|axis] [--difficulty easy|average|hard]".
#include <optional>
#include <string>
#include <vector>

#include "shell/FrontEnd.h"

namespace shell {

struct DirectBattle {
    std::string file;
    int team = kTeamAllied;
    int difficulty = kDifficultyAverage;
};

// Reads the options from the program's arguments (without the program name). Nothing when
// "--battlefield" is absent; other arguments are ignored. False with `error` set for a missing
// or unknown value.
bool parseDirectBattle(const std::vector<std::string>& arguments, std::optional<DirectBattle>& out,
                       std::string& error);

inline constexpr const char* kDirectBattleUsage =
    "  --battlefield FILE          start straight into a battle on FILE; the game ends with it\n"
    "  --side allied|axis          the side the player takes (allied)\n"
    "  --difficulty easy|average|hard   (average)\n";

}  // namespace shell
