#pragma once
// Starting the game straight into a battle on a given battlefield file, as the editor's
// play-test does: "--battlefield FILE [--side allied|axis] [--difficulty easy|average|hard]"
// (read with the game's other options, GameCommandLine.h).
#include <string>

#include "shell/FrontEnd.h"

namespace shell {

struct DirectBattle {
    std::string file;
    int team = kTeamAllied;
    int difficulty = kDifficultyAverage;
};

}  // namespace shell
