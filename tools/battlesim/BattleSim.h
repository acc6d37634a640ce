#pragma once
// Runs a battle on a battlefield file with both sides steered by the computer, at a fixed frame
// time and without a window, and reports how it went. A developer's tool for tuning and for
// checking that a battle plays out the same way from the same seed.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Simulation.h"
#include "battle/BattleStart.h"

namespace battlesim {

struct Options {
    std::string map;
    battle::Side side = battle::Side::Allied;  // picks the row of the difficulty table
    battle::Difficulty difficulty = battle::Difficulty::Average;
    unsigned seed = 1;
    double seconds = 300.0;  // simulated
    float elapsed = 0.85f;   // time units of 20 ms per frame; 0.85 is a 60 Hz frame
    std::string verify;      // a replay to check instead of a battle to run
    bool digests = false;    // with `verify`: every checkpoint's digest
};

// Reads the arguments after the program name: nothing when the program should go on, else its
// exit status, with --help or --version answered on `out` (0) or the refusal on `err` (2).
std::optional<int> readArguments(const std::vector<std::string>& args, Options& options, std::ostream& out,
                                 std::ostream& err);

struct Outcome {
    int alliedLosses = 0;
    int axisLosses = 0;
    int alliedFlags = 0;
    int axisFlags = 0;
    int alliedAlive = 0;
    int axisAlive = 0;
    long shots = 0;
    const char* beaten = "none";  // "allied", "axis" or "none"
    double seconds = 0.0;         // when a side was beaten, else the whole run
    Watch watch;
    std::uint64_t digest = 0;  // of the battle's state at the end
};

// Loads the battlefield and runs. Returns 0 when the run completed; 1 with a message on `err`
// for a battlefield that cannot be opened or is broken. Progress lines and the final summary
// line go to `out`.
int runBattle(const Options& options, std::ostream& out, std::ostream& err, Outcome* outcome = nullptr);

// The program: a battle, or --verify REPLAY; usage errors exit with 2.
int runFromCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace battlesim
