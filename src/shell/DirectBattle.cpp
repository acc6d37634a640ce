/*
 * Reads command-line arguments into an optional direct battle and leaves every other argument to
 * other readers.
 */
#include "shell/DirectBattle.h"

namespace shell {

bool parseDirectBattle(const std::vector<std::string>& arguments, std::optional<DirectBattle>& out,
                       std::string& error) {
    DirectBattle battle;
    bool wanted = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Unrecognised arguments are skipped, so this can run over the full command line.
        if (option != "--battlefield" && option != "--side" && option != "--difficulty")
            continue;
        if (i + 1 >= arguments.size()) {
            error = option + " needs a value";
            return false;
        }
        // The next argument becomes the value even if it is an option, so "--side --battlefield"
        // fails as an invalid side. A repeated option keeps its last value.
        const std::string& value = arguments[++i];
        if (option == "--battlefield") {
            battle.file = value;
            wanted = true;
        } else if (option == "--side") {
            if (value == "allied")
                battle.team = kTeamAllied;
            else if (value == "axis")
                battle.team = kTeamAxis;
            else {
                error = "--side takes allied or axis, not " + value;
                return false;
            }
        } else {
            if (value == "easy")
                battle.difficulty = kDifficultyEasy;
            else if (value == "average")
                battle.difficulty = kDifficultyAverage;
            else if (value == "hard")
                battle.difficulty = kDifficultyHard;
            else {
                error = "--difficulty takes easy, average or hard, not " + value;
                return false;
            }
        }
    }
    // An empty value such as --battlefield "" still sets wanted, so it is reported here.
    if (wanted && battle.file.empty()) {
        error = "--battlefield needs a file";
        return false;
    }
    // Reached only on success; after an error, out keeps whatever it held. Without --battlefield
    // the result is empty even when --side or --difficulty were given.
    out.reset();
    if (wanted)
        out = battle;
    return true;
}

}  // namespace shell
