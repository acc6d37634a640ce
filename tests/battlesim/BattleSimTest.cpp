#include "BattleSim.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Blocks.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace battlesim {
namespace {

namespace fs = std::filesystem;

// A private directory with battlefields written by the game's own battlefield writer.
struct Fixture : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("battlesim_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Flat ground 3000 px wide with flags at 300, 1500 and 2700 and one artillery zone.
    std::string writeField(const std::string& name, int alliedFlags, int axisFlags) {
        world::Terrain terrain;
        world::OverlayList background, foreground;
        world::MapObjects objects;
        battle::testing::addBlock(terrain, 0, -100, 3000, 0);
        for (float x : {300.0f, 1500.0f, 2700.0f})
            objects.addFlag(x, -100);
        objects.addZone(1500, -100);
        world::BattlefieldSettings settings;
        settings.alliedFlags = alliedFlags;
        settings.axisFlags = axisFlags;
        const std::string path = (dir / name).string();
        EXPECT_TRUE(world::saveBattlefield(path, terrain, background, foreground, objects, settings));
        return path;
    }

    struct Run {
        int code;
        std::string out, err;
        Outcome outcome;
    };
    Run run(const Options& options) {
        std::ostringstream out, err;
        Run r;
        r.code = runBattle(options, out, err, &r.outcome);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    static std::string lastLine(const std::string& text) {
        std::string t = text;
        while (!t.empty() && t.back() == '\n')
            t.pop_back();
        return t.substr(t.rfind('\n') + 1);
    }
};

TEST_F(Fixture, ASeedReproducesTheRunAndTheSummaryComesLast) {
    Options options;
    options.map = writeField("field.bfd", 1, 1);
    options.seed = 1234;
    options.seconds = 90;
    Run first = run(options);
    Run second = run(options);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_TRUE(first.err.empty());
    // A report every 30 s while the run goes on and one at its end, then the summary.
    std::istringstream lines(first.out);
    std::vector<std::string> reports;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("t=", 0) == 0)
            reports.push_back(line.substr(0, line.find(' ')));
    const Outcome& o = first.outcome;
    char end[32];
    std::snprintf(end, sizeof end, "t=%.2f", o.seconds);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), end);
    // Periodic reports at every 30 s reached before the last frame (a run that ends just past a
    // multiple of 30 gives that moment as its end report only), then the end report.
    const double frameSeconds = options.elapsed * 0.02;
    EXPECT_EQ(reports.size(),
              static_cast<std::size_t>(std::floor((o.seconds - frameSeconds) / 30.0 + 1e-9)) + 1);
    std::ostringstream summary;
    summary << "allied_losses=" << o.alliedLosses << " axis_losses=" << o.axisLosses
            << " allied_flags=" << o.alliedFlags << " axis_flags=" << o.axisFlags << " shots=" << o.shots
            << " result=" << o.beaten << " seconds=" << std::string(end + 2);
    EXPECT_EQ(lastLine(first.out), summary.str());
    // Just before it, the line of checks the soak script reads.
    const std::string withoutSummary = first.out.substr(0, first.out.rfind('\n', first.out.size() - 2) + 1);
    const Watch& w = o.watch;
    char checks[256];
    std::snprintf(checks, sizeof checks,
                  "allied_shots=%ld axis_shots=%ld allied_walked=%ld axis_walked=%ld flag_changes=%d "
                  "inside_terrain=%ld below_floor_seconds=%.2f digest=%016llx",
                  w.alliedShots, w.axisShots, static_cast<long>(w.alliedWalked),
                  static_cast<long>(w.axisWalked), w.flagChanges, w.insideTerrain, w.longestBelowFloor,
                  static_cast<unsigned long long>(o.digest));
    EXPECT_EQ(lastLine(withoutSummary), checks);
    EXPECT_EQ(w.alliedShots + w.axisShots, o.shots);
    // The sides fought: rifles fired, and each fielded at least its first wave.
    EXPECT_GT(o.shots, 0);
    EXPECT_GE(o.alliedAlive + o.alliedLosses, 2);
    EXPECT_GE(o.axisAlive + o.axisLosses, 2);
    EXPECT_LE(o.alliedFlags + o.axisFlags, 3);
    // A run ends early only because a side has no flag and nobody left.
    if (std::string(o.beaten) == "allied") {
        EXPECT_EQ(o.alliedFlags + o.alliedAlive, 0);
    } else if (std::string(o.beaten) == "axis") {
        EXPECT_EQ(o.axisFlags + o.axisAlive, 0);
    } else {
        EXPECT_GE(o.seconds, 90.0);
    }
}

TEST_F(Fixture, FirstWaveOfTwoEachAfterSixSeconds) {
    Options options;
    options.map = writeField("field.bfd", 1, 1);
    options.seconds = 5.9;
    Outcome before = run(options).outcome;
    EXPECT_EQ(before.alliedAlive, 0);
    EXPECT_EQ(before.axisAlive, 0);
    options.seconds = 10;
    Outcome after = run(options).outcome;
    EXPECT_EQ(after.alliedAlive, 2);
    EXPECT_EQ(after.axisAlive, 2);
}

TEST_F(Fixture, ASideWithoutFlagsOrSoldiersIsBeatenAtOnce) {
    Options options;
    options.map = writeField("lopsided.bfd", 3, 0);
    options.elapsed = 1.0f;
    Run r = run(options);
    ASSERT_EQ(r.code, 0);
    EXPECT_STREQ(r.outcome.beaten, "axis");
    EXPECT_NE(r.out.find("axis beaten at 0.02 s"), std::string::npos);
    EXPECT_EQ(lastLine(r.out),
              "allied_losses=0 axis_losses=0 allied_flags=3 axis_flags=0 shots=0 result=axis seconds=0.02");
}

TEST_F(Fixture, MissingOrBrokenBattlefieldFailsWithAMessage) {
    Options options;
    options.map = (dir / "nothing.bfd").string();
    Run missing = run(options);
    EXPECT_NE(missing.code, 0);
    EXPECT_NE(missing.err.find("cannot open battlefield"), std::string::npos);
    EXPECT_TRUE(missing.out.empty());

    options.map = (dir / "broken.bfd").string();
    std::ofstream(options.map) << "3 1 2 x";
    Run broken = run(options);
    EXPECT_NE(broken.code, 0);
    EXPECT_NE(broken.err.find("broken battlefield"), std::string::npos);
    EXPECT_TRUE(broken.out.empty());
}

TEST(BattleSimArguments, ReadsOptionsAndRefusesBadOnes) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseArguments({"m.bfd", "--side", "axis", "--difficulty", "hard", "--seed", "42",
                                "--seconds", "12.5", "--elapsed", "1.7"},
                               o, error))
        << error;
    EXPECT_EQ(o.map, "m.bfd");
    EXPECT_EQ(o.side, battle::Side::Axis);
    EXPECT_EQ(o.difficulty, battle::Difficulty::Hard);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_DOUBLE_EQ(o.seconds, 12.5);
    EXPECT_FLOAT_EQ(o.elapsed, 1.7f);

    Options defaults;
    ASSERT_TRUE(parseArguments({"m.bfd"}, defaults, error));
    EXPECT_FLOAT_EQ(defaults.elapsed, 0.85f);

    const std::vector<std::vector<std::string>> bad = {
        {},
        {"a.bfd", "b.bfd"},
        {"m.bfd", "--side"},
        {"m.bfd", "--side", "both"},
        {"m.bfd", "--difficulty", "insane"},
        {"m.bfd", "--seed", "-1"},
        {"m.bfd", "--seed", "4294967296"},
        {"m.bfd", "--seconds", "0"},
        {"m.bfd", "--seconds", "ten"},
        {"m.bfd", "--elapsed", "nan"},
        {"m.bfd", "--elapsed", "-0.85"},
        {"m.bfd", "--speed", "2"},
    };
    for (const auto& args : bad) {
        Options ignored;
        error.clear();
        EXPECT_FALSE(parseArguments(args, ignored, error)) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace battlesim
