#include "BattleSim.h"

#include "Verify.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "Simulation.h"

namespace battlesim {

namespace {

constexpr double kReportEverySeconds = 30.0;

const char* kUsage =
    "usage: battlesim MAP.bfd [--side allied|axis] [--difficulty easy|average|hard] [--seed N] "
    "[--seconds S] [--elapsed E]\n"
    "       battlesim --verify REPLAY [--digests]";

bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

bool parseSeed(const std::string& text, unsigned& seed) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10)
        return false;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (v > 0xFFFFFFFFull)
        return false;
    seed = static_cast<unsigned>(v);
    return true;
}

std::string format(const char* fmt, double seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, seconds);
    return buffer;
}

}  // namespace

bool parseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
    bool haveMap = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            if (haveMap) {
                error = "more than one battlefield given: '" + a + "'";
                return false;
            }
            options.map = a;
            haveMap = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "missing value after " + a;
            return false;
        }
        const std::string& v = args[++i];
        double number = 0.0;
        if (a == "--side" && (v == "allied" || v == "axis")) {
            options.side = v == "allied" ? battle::Side::Allied : battle::Side::Axis;
        } else if (a == "--difficulty" && (v == "easy" || v == "average" || v == "hard")) {
            options.difficulty = v == "easy"      ? battle::Difficulty::Easy
                                 : v == "average" ? battle::Difficulty::Average
                                                  : battle::Difficulty::Hard;
        } else if (a == "--seed" && parseSeed(v, options.seed)) {
        } else if (a == "--seconds" && parseNumber(v, number) && number > 0.0 && number <= 1e6) {
            options.seconds = number;
        } else if (a == "--elapsed" && parseNumber(v, number) && number > 0.0 && number <= 100.0) {
            options.elapsed = static_cast<float>(number);
        } else if (a == "--side" || a == "--difficulty" || a == "--seed" || a == "--seconds" ||
                   a == "--elapsed") {
            error = "bad value for " + a + ": '" + v + "'";
            return false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    if (!haveMap) {
        error = "no battlefield given";
        return false;
    }
    return true;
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
    const long frames = static_cast<long>(std::ceil(options.seconds / frameSeconds - 1e-9));
    Outcome result;
    double nextReport = kReportEverySeconds;
    double now = 0.0;
    battle::Army& allied = sim.allied();
    battle::Army& axis = sim.axis();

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

    for (long frame = 1; frame <= frames; ++frame) {
        sim.step(dt);
        sim.watchFrame(dt);
        now = static_cast<double>(frame) * frameSeconds;
        // The battle frame's end test: no flag to rally at and nobody left.
        const bool alliedBeaten = sim.alliedBeaten();
        const bool axisBeaten = sim.axisBeaten();
        if (alliedBeaten || axisBeaten) {
            result.beaten = alliedBeaten ? "allied" : "axis";
            if (alliedBeaten && axisBeaten)
                out << format("both sides beaten at %.2f s; allied counted first\n", now);
            else
                out << result.beaten << format(" beaten at %.2f s\n", now);
            break;
        }
        if (now + 1e-9 >= nextReport && frame < frames) {
            report(out);
            nextReport += kReportEverySeconds;
        }
    }
    report(out);
    result.seconds = now;
    result.watch = sim.watch();
    result.digest = sim.digest();
    const Watch& w = result.watch;
    char digest[32];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(result.digest));
    out << "allied_shots=" << w.alliedShots << " axis_shots=" << w.axisShots
        << " allied_walked=" << static_cast<long>(w.alliedWalked)
        << " axis_walked=" << static_cast<long>(w.axisWalked) << " flag_changes=" << w.flagChanges
        << " inside_terrain=" << w.insideTerrain << format(" below_floor_seconds=%.2f", w.longestBelowFloor)
        << " digest=" << digest << '\n';
    out << "allied_losses=" << result.alliedLosses << " axis_losses=" << result.axisLosses
        << " allied_flags=" << result.alliedFlags << " axis_flags=" << result.axisFlags
        << " shots=" << result.shots << " result=" << result.beaten << format(" seconds=%.2f", now) << '\n';
    if (outcome)
        *outcome = result;
    return 0;
}

int runFromCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // battlesim --verify FILE [--digests]
    if (!args.empty() && args[0] == "--verify") {
        const bool digests = args.size() == 3 && args[2] == "--digests";
        if (args.size() != 2 && !digests) {
            err << "battlesim: --verify takes one replay file, and --digests after it\n" << kUsage << '\n';
            return 2;
        }
        return verifyReplay(args[1], VELMORA_VERSION, digests, out, err);
    }
    Options options;
    std::string error;
    if (!parseArguments(args, options, error)) {
        err << "battlesim: " << error << '\n' << kUsage << '\n';
        return 2;
    }
    return runBattle(options, out, err);
}

}  // namespace battlesim
