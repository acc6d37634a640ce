/*
 * Parses the command line into Options, then either hands a replay to verifyReplay or runs a
 * battle at a fixed frame time and prints how it went. readArguments gives app::CommandLine one
 * parser lambda per option, each writing straight into Options, and afterwards refuses mixtures of
 * the verify form and the battle form. runBattle turns the requested seconds into a whole number
 * of frames of `elapsed` time units. It steps the simulation until that count is reached or a side
 * is beaten, printing a progress line every 30 simulated seconds and then two summary lines, and
 * can copy the figures into an Outcome.
 */
#include "BattleSim.h"

#include "Verify.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "Simulation.h"
#include "app/CommandLine.h"

namespace battlesim {

namespace {

constexpr double kReportEverySeconds = 30.0;

// Succeeds only when strtod consumes the whole text and the value is finite, so "1.5x", "inf" and
// "nan" are refused; the empty check is needed because strtod leaves `end` on the terminator of
// "".
bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

bool parseSeed(const std::string& text, unsigned& seed) {
    // Digits only and at most ten of them, so strtoull cannot overflow; the check below then
    // bounds the value to 32 bits, e.g. "4294967296" has ten digits but is refused there.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10)
        return false;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (v > 0xFFFFFFFFull)
        return false;
    seed = static_cast<unsigned>(v);
    return true;
}

// Formats one double with a printf pattern into a 64-byte buffer; longer output is cut off by
// snprintf.
std::string format(const char* fmt, double seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, seconds);
    return buffer;
}

}  // namespace

std::optional<int> readArguments(const std::vector<std::string>& args, Options& options, std::ostream& out,
                                 std::ostream& err) {
    app::CommandLine line("battlesim",
                          "Runs a battle with both sides steered by the computer, without a window, and\n"
                          "reports how it went; or checks that a recorded battle plays out as recorded.");
    line.usageForms(
        {"MAP.bfd [--side allied|axis] [--difficulty easy|average|hard] [--seed N] [--seconds S] "
         "[--elapsed E]",
         "--verify REPLAY [--digests]", "--help | --version"});
    line.operand("MAP.bfd", "the battlefield to fight on", options.map);
    line.choice(
        "--side", {"allied", "axis"}, "the side whose row of the difficulty table counts (allied)",
        [&options](std::size_t i) { options.side = i == 0 ? battle::Side::Allied : battle::Side::Axis; });
    line.choice("--difficulty", {"easy", "average", "hard"}, "how many soldiers each side fields (average)",
                [&options](std::size_t i) {
                    options.difficulty = i == 0   ? battle::Difficulty::Easy
                                         : i == 1 ? battle::Difficulty::Average
                                                  : battle::Difficulty::Hard;
                });
    line.option("--seed", "N", "the random seed (1)", [&options](const std::string& value, std::string& why) {
        why = "a whole number from 0 to 4294967295";
        return parseSeed(value, options.seed);
    });
    line.option("--seconds", "S", "how long to simulate (300)",
                [&options](const std::string& value, std::string& why) {
                    double number = 0.0;
                    why = "a number above 0, at most 1000000";
                    if (!parseNumber(value, number) || number <= 0.0 || number > 1e6)
                        return false;
                    options.seconds = number;
                    return true;
                });
    line.option("--elapsed", "E", "time units of 20 ms per frame (0.85, a 60 Hz frame)",
                [&options](const std::string& value, std::string& why) {
                    double number = 0.0;
                    why = "a number above 0, at most 100";
                    if (!parseNumber(value, number) || number <= 0.0 || number > 100.0)
                        return false;
                    options.elapsed = static_cast<float>(number);
                    return true;
                });
    line.option("--verify", "REPLAY", "check every digest of a recorded battle instead",
                [&options](const std::string& value, std::string& why) {
                    why = "an empty file name";
                    options.verify = value;
                    return !value.empty();
                });
    line.flag("--digests", "with --verify: print each checkpoint's digest", options.digests);
    // A status here means help, version or a refusal has already been written; it becomes the exit
    // status unchanged.
    if (const std::optional<int> status = line.read(args, out, err))
        return status;
    // Battle form: --digests only has a meaning with --verify, and a battlefield operand is
    // required.
    if (!line.given("--verify")) {
        if (options.digests)
            return line.refuse("--digests goes with --verify", err);
        if (options.map.empty())
            return line.refuse("no battlefield given", err);
        return std::nullopt;
    }
    // Verify form: a battlefield operand or any battle option is refused, naming the first one
    // given in the order listed.
    if (!options.map.empty())
        return line.refuse("--verify takes a replay, not a battlefield: '" + options.map + "'", err);
    for (const char* battleOption : {"--side", "--difficulty", "--seed", "--seconds", "--elapsed"})
        if (line.given(battleOption))
            return line.refuse(std::string(battleOption) + " does not go with --verify", err);
    return std::nullopt;
}

int runBattle(const Options& options, std::ostream& out, std::ostream& err, Outcome* outcome) {
    Simulation sim;
    const int loaded = sim.load(options.map, options.side, options.difficulty, options.seed);
    if (loaded == world::kLoadCannotOpen) {
        err << "battlesim: cannot open battlefield '" << options.map << "'\n";
        return 1;
    }
    if (loaded != world::kLoadOk) {
        err << "battlesim: broken battlefield '" << options.map << "'\n";
        return 1;
    }

    const float dt = options.elapsed;
    const double frameSeconds = static_cast<double>(dt) * kSecondsPerTimeUnit;
    // Rounds up so the run covers at least the requested time, e.g. 300 s at 0.017 s per frame
    // gives 17647.06, so 17648 frames; the 1e-9 keeps a quotient that lands just above a whole
    // number from adding an extra frame.
    const long frames = static_cast<long>(std::ceil(options.seconds / frameSeconds - 1e-9));
    Outcome result;
    double nextReport = kReportEverySeconds;
    double now = 0.0;
    battle::Army& allied = sim.allied();
    battle::Army& axis = sim.axis();

    // Refreshes `result` from the armies and the simulation before printing, so the last call
    // below leaves `result` holding the end-of-run figures.
    auto report = [&](std::ostream& o) {
        result.alliedLosses = allied.losses;
        result.axisLosses = axis.losses;
        result.alliedFlags = sim.flagsHeldBy(allied);
        result.axisFlags = sim.flagsHeldBy(axis);
        result.alliedAlive = allied.soldierCount();
        result.axisAlive = axis.soldierCount();
        result.shots = sim.watch().alliedShots + sim.watch().axisShots;
        o << format("t=%.2f", now) << " allied_flags=" << result.alliedFlags
          << " axis_flags=" << result.axisFlags << " allied_alive=" << allied.soldierCount()
          << " axis_alive=" << axis.soldierCount() << " allied_losses=" << allied.losses
          << " axis_losses=" << axis.losses << " shots=" << result.shots << '\n';
    };

    // Frames count from 1, so after each step `now` is the simulated time reached so far.
    for (long frame = 1; frame <= frames; ++frame) {
        sim.step(dt);
        // Called after step, so the watch sees the frame that was just simulated.
        sim.watchFrame(dt);
        now = static_cast<double>(frame) * frameSeconds;
        // The battle frame's end test: no flag to rally at and nobody left.
        const bool alliedBeaten = sim.alliedBeaten();
        const bool axisBeaten = sim.axisBeaten();
        if (alliedBeaten || axisBeaten) {
            // When both sides are beaten in the same frame the ternary names allied, which the
            // message states.
            result.beaten = alliedBeaten ? "allied" : "axis";
            if (alliedBeaten && axisBeaten)
                out << format("both sides beaten at %.2f s; allied counted first\n", now);
            else
                out << result.beaten << format(" beaten at %.2f s\n", now);
            break;
        }
        // Reports on the first frame at or past each 30 s mark, with 1e-9 allowed for rounding in
        // `now`; the final frame is skipped because the report after the loop covers it, which
        // avoids printing the same line twice.
        if (now + 1e-9 >= nextReport && frame < frames) {
            report(out);
            nextReport += kReportEverySeconds;
        }
    }
    report(out);
    // Either the time a side was beaten or the end of the full run.
    result.seconds = now;
    result.watch = sim.watch();
    result.digest = sim.digest();
    const Watch& w = result.watch;
    char digest[32];
    // The 64-bit digest as sixteen zero-padded lowercase hex digits, so runs can be compared as
    // text.
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(result.digest));
    out << "allied_shots=" << w.alliedShots << " axis_shots=" << w.axisShots
        << " allied_walked=" << static_cast<long>(w.alliedWalked)
        << " axis_walked=" << static_cast<long>(w.axisWalked) << " flag_changes=" << w.flagChanges
        << " inside_terrain=" << w.insideTerrain << format(" below_floor_seconds=%.2f", w.longestBelowFloor)
        << " digest=" << digest << '\n';
    out << "allied_losses=" << result.alliedLosses << " axis_losses=" << result.axisLosses
        << " allied_flags=" << result.alliedFlags << " axis_flags=" << result.axisFlags
        << " shots=" << result.shots << " result=" << result.beaten << format(" seconds=%.2f", now) << '\n';
    // Without an Outcome pointer the figures are only printed.
    if (outcome)
        *outcome = result;
    return 0;
}

int runFromCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    Options options;
    // Skips the program name; with argc 0 the range is empty rather than starting past argv's end.
    if (const std::optional<int> status = readArguments(
            std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), options, out, err))
        return *status;
    // Takes precedence over the battle; readArguments has already made sure no battlefield was
    // given with it.
    if (!options.verify.empty())
        return verifyReplay(options.verify, VELMORA_VERSION, options.digests, out, err);
    return runBattle(options, out, err);
}

}  // namespace battlesim
