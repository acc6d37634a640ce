#include "BattleSim.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "battle/BattleEffects.h"
#include "battle/BattleStep.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedInput.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace battlesim {

namespace {

constexpr double kSecondsPerTimeUnit = 0.02;
constexpr double kReportEverySeconds = 30.0;

const char* kUsage =
    "usage: battlesim MAP.bfd [--side allied|axis] [--difficulty easy|average|hard] [--seed N] "
    "[--seconds S] [--elapsed E]";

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

int flagsHeldBy(const world::MapObjects& objects, const battle::Army& army) {
    int n = 0;
    for (const world::Flag& f : objects.flags())
        n += f.owner == &army ? 1 : 0;
    return n;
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
    // Seeded before loading: the artillery zones draw their first strike time as they load.
    std::srand(options.seed);

    world::Terrain terrain;
    world::OverlayList background;
    world::OverlayList foreground;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    const int loaded =
        world::loadBattlefield(options.map, terrain, background, foreground, objects, settings);
    if (loaded == world::kLoadCannotOpen) {
        err << "battlesim: cannot open battlefield '" << options.map << "'\n";
        return 1;
    }
    if (loaded != world::kLoadOk) {
        err << "battlesim: broken battlefield '" << options.map << "'\n";
        return 1;
    }
    terrain.updateMaxX();
    terrain.updateMinY();

    battle::Army allied;
    battle::Army axis;
    allied.setDirection(1);
    axis.setDirection(-1);
    allied.setTeamColour(0xFF00FF00u);
    axis.setTeamColour(0xFFFF0000u);
    allied.setOpponent(&axis);
    axis.setOpponent(&allied);
    battle::BattleEffects effects;
    battle::startBattle(allied, axis, options.side, options.difficulty, objects.firstFlag(),
                        settings.alliedFlags, settings.axisFlags);

    // Nobody is the player: the keyboard and mouse are never read.
    platform::testing::ScriptedKeyboard keyboard;
    const battle::BattleInput input{keyboard, {}, 0.0f, 0.0f};
    // The draw pass is what removes flagged records; it draws into a device that keeps nothing
    // from one frame to the next.
    platform::testing::RecordingDevice device;
    battle::BattleScene scene{terrain, objects, allied, axis, effects};

    const float dt = options.elapsed;
    const double frameSeconds = static_cast<double>(dt) * kSecondsPerTimeUnit;
    const long frames = static_cast<long>(std::ceil(options.seconds / frameSeconds - 1e-9));
    Outcome result;
    double nextReport = kReportEverySeconds;
    double now = 0.0;

    auto report = [&](std::ostream& o) {
        result.alliedLosses = allied.losses;
        result.axisLosses = axis.losses;
        result.alliedFlags = flagsHeldBy(objects, allied);
        result.axisFlags = flagsHeldBy(objects, axis);
        result.alliedAlive = allied.soldierCount();
        result.axisAlive = axis.soldierCount();
        o << format("t=%.2f", now) << " allied_flags=" << result.alliedFlags
          << " axis_flags=" << result.axisFlags << " allied_alive=" << allied.soldierCount()
          << " axis_alive=" << axis.soldierCount() << " allied_losses=" << allied.losses
          << " axis_losses=" << axis.losses << " shots=" << result.shots << '\n';
    };

    for (long frame = 1; frame <= frames; ++frame) {
        // Nothing leaves a list during the step, so what it adds to the bullet lists is this
        // frame's rifle shots.
        const std::size_t bulletsBefore = allied.bullets.size() + axis.bullets.size();
        battle::spawnWaves(scene, dt);
        // The trails are paced by a millisecond clock; simulated time keeps runs reproducible.
        const auto nowMs = static_cast<std::uint32_t>(static_cast<double>(frame) * frameSeconds * 1000.0);
        battle::advanceBattle(scene, dt, nowMs, nullptr, input);
        result.shots += static_cast<long>(allied.bullets.size() + axis.bullets.size() - bulletsBefore);

        // The simulation's part of the draw pass, in the frame's order.
        effects.drawParticles(device, 0, 0);
        for (battle::Army* army : {&allied, &axis})
            army->drawBullets(0, 0);
        for (battle::Army* army : {&allied, &axis})
            army->drawBombs(0, 0);
        for (battle::Army* army : {&allied, &axis})
            army->drawShrapnel(0, 0);
        effects.drawExplosions(device, 0, 0);
        allied.drawSoldiers(0, 0, nullptr);
        axis.drawSoldiers(0, 0, nullptr);
        effects.drawSmoke(device, 0, 0);
        device.clearLog();

        now = static_cast<double>(frame) * frameSeconds;
        // The battle frame's end test: no flag to rally at and nobody left.
        const bool alliedBeaten = allied.isBeaten();
        const bool axisBeaten = axis.isBeaten();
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
    out << "allied_losses=" << result.alliedLosses << " axis_losses=" << result.axisLosses
        << " allied_flags=" << result.alliedFlags << " axis_flags=" << result.axisFlags
        << " shots=" << result.shots << " result=" << result.beaten << format(" seconds=%.2f", now) << '\n';
    if (outcome)
        *outcome = result;
    return 0;
}

int runFromCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parseArguments(args, options, error)) {
        err << "battlesim: " << error << '\n' << kUsage << '\n';
        return 2;
    }
    return runBattle(options, out, err);
}

}  // namespace battlesim
