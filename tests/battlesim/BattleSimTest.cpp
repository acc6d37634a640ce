/*
 * Tests the battle runner as a whole. Its fixture writes small battlefields into a per-process
 * temporary directory with the game's battlefield writer, then runs a battle on them with output
 * captured in string streams. The tests check that a seed reproduces a run's output, the order and
 * format of the timed reports, the checks line and the final summary line, when the first wave
 * lands and when a side is beaten at once. They also check that a missing or broken file is
 * refused with a message. Separate tests check command-line parsing, its refusals, and the --help
 * and --version answers.
 */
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
        // The process id in the name keeps test processes that run at the same time from sharing
        // or deleting each other's battlefields.
        dir = fs::temp_directory_path() / ("battlesim_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    // Removes the directory and every battlefield written into it, so each test starts with no
    // files left over.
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
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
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
        // The return value is the exit code, and the outcome is filled in through the pointer, so
        // one run yields the code, both streams and the numbers.
        r.code = runBattle(options, out, err, &r.outcome);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    // Returns the text's last line without its newline. If the text has no newline, rfind gives
    // npos, npos + 1 wraps to 0, and the whole text is returned.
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
    // Two runs with the same options must print exactly the same thing, which is what makes a seed
    // reproduce a run.
    Run first = run(options);
    Run second = run(options);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_TRUE(first.err.empty());
    // A report every 30 s while the run goes on and one at its end, then the summary.
    std::istringstream lines(first.out);
    std::vector<std::string> reports;
    // Keeps only the time token of each report line, for example "t=30.00" from a longer report
    // line.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("t=", 0) == 0)
            reports.push_back(line.substr(0, line.find(' ')));
    const Outcome& o = first.outcome;
    char end[32];
    // Formats the outcome's seconds the way a report prints them, so the last report can be
    // compared as text.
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
    // Every shot is counted on exactly one side, so the per-side counts must add up to the total.
    EXPECT_EQ(w.alliedShots + w.axisShots, o.shots);
    // The sides fought: rifles fired, and each fielded at least its first wave.
    EXPECT_GT(o.shots, 0);
    // Alive plus lost counts every soldier a side fielded; the first wave is two per side.
    EXPECT_GE(o.alliedAlive + o.alliedLosses, 2);
    EXPECT_GE(o.axisAlive + o.axisLosses, 2);
    // The battlefield has three flags, so the two sides can hold at most three between them.
    EXPECT_LE(o.alliedFlags + o.axisFlags, 3);
    // A run ends early only because a side has no flag and nobody left.
    if (std::string(o.beaten) == "allied") {
        EXPECT_EQ(o.alliedFlags + o.alliedAlive, 0);
    } else if (std::string(o.beaten) == "axis") {
        EXPECT_EQ(o.axisFlags + o.axisAlive, 0);
    } else {
        // If no side was beaten, the run lasted the full 90 s it was given.
        EXPECT_GE(o.seconds, 90.0);
    }
}

TEST_F(Fixture, FirstWaveOfTwoEachAfterSixSeconds) {
    Options options;
    options.map = writeField("field.bfd", 1, 1);
    // The first wave must not have landed by 5.9 s but must be on the field by 10 s, two soldiers
    // per side.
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
    // The axis starts with no flag and has no soldiers yet, so it is beaten on the first frame.
    options.map = writeField("lopsided.bfd", 3, 0);
    // An elapsed of 1.0 makes one frame 0.02 s, which is the time the beaten message and the
    // summary report.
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
    // A file that exists but cannot be parsed must be reported as broken, not as unopenable.
    std::ofstream(options.map) << "3 1 2 x";
    Run broken = run(options);
    EXPECT_NE(broken.code, 0);
    EXPECT_NE(broken.err.find("broken battlefield"), std::string::npos);
    EXPECT_TRUE(broken.out.empty());
}

TEST(BattleSimArguments, ReadsOptionsAndRefusesBadOnes) {
    Options o;
    std::ostringstream out, err;
    // readArguments returns nullopt when the run should go on; otherwise it returns the exit code
    // to end with.
    ASSERT_EQ(readArguments({"m.bfd", "--side", "axis", "--difficulty", "hard", "--seed", "42", "--seconds",
                             "12.5", "--elapsed", "1.7"},
                            o, out, err),
              std::nullopt)
        << err.str();
    EXPECT_EQ(o.map, "m.bfd");
    EXPECT_EQ(o.side, battle::Side::Axis);
    EXPECT_EQ(o.difficulty, battle::Difficulty::Hard);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_DOUBLE_EQ(o.seconds, 12.5);
    EXPECT_FLOAT_EQ(o.elapsed, 1.7f);
    EXPECT_TRUE(o.verify.empty());

    Options defaults;
    ASSERT_EQ(readArguments({"m.bfd"}, defaults, out, err), std::nullopt);
    EXPECT_FLOAT_EQ(defaults.elapsed, 0.85f);

    Options verify;
    ASSERT_EQ(readArguments({"--verify", "r.vrp", "--digests"}, verify, out, err), std::nullopt);
    EXPECT_EQ(verify.verify, "r.vrp");
    EXPECT_TRUE(verify.digests);
    EXPECT_TRUE(verify.map.empty());
    // Assigning {} resets the options inside the call, so the digests flag set by the previous
    // call cannot carry over.
    ASSERT_EQ(readArguments({"--verify", "r.vrp"}, verify = {}, out, err), std::nullopt);
    EXPECT_FALSE(verify.digests);

    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{}, "no battlefield given"},
        {{"a.bfd", "b.bfd"}, "unexpected argument 'b.bfd'"},
        {{"m.bfd", "--side"}, "missing value after --side"},
        {{"m.bfd", "--side", "both"}, "bad value 'both' for --side (one of allied, axis)"},
        {{"m.bfd", "--difficulty", "insane"},
         "bad value 'insane' for --difficulty (one of easy, average, hard)"},
        {{"m.bfd", "--seed", "-1"}, "bad value '-1' for --seed (a whole number from 0 to 4294967295)"},
        {{"m.bfd", "--seed", "4294967296"},
         "bad value '4294967296' for --seed (a whole number from 0 to 4294967295)"},
        {{"m.bfd", "--seconds", "0"}, "bad value '0' for --seconds (a number above 0, at most 1000000)"},
        {{"m.bfd", "--seconds", "ten"}, "bad value 'ten' for --seconds (a number above 0, at most 1000000)"},
        {{"m.bfd", "--elapsed", "nan"}, "bad value 'nan' for --elapsed (a number above 0, at most 100)"},
        {{"m.bfd", "--elapsed", "-0.85"}, "bad value '-0.85' for --elapsed (a number above 0, at most 100)"},
        {{"m.bfd", "--speed", "2"}, "unknown option '--speed'"},
        {{"--verify"}, "missing value after --verify"},
        {{"--verify", "r.vrp", "m.bfd"}, "--verify takes a replay, not a battlefield: 'm.bfd'"},
        {{"--verify", "r.vrp", "--seed", "3"}, "--seed does not go with --verify"},
        {{"m.bfd", "--digests"}, "--digests goes with --verify"},
        {{"--digests", "--verify", "r.vrp", "extra"}, "--verify takes a replay, not a battlefield: 'extra'"},
    };
    // Each bad command line must end with code 2 and write only to the error stream: the
    // program-prefixed message, then the hint to try --help.
    for (const auto& [args, message] : bad) {
        Options ignored;
        std::ostringstream refusedOut, refused;
        EXPECT_EQ(readArguments(args, ignored, refusedOut, refused), std::optional<int>(2)) << message;
        EXPECT_EQ(refused.str(), "battlesim: " + message + "\nTry 'battlesim --help'.\n");
        EXPECT_EQ(refusedOut.str(), "");
    }
}

TEST(BattleSimArguments, HelpAndVersionAnswerOnStandardOutput) {
    for (const std::string option : {"--help", "--version"}) {
        std::string program = "battlesim";
        // argv needs mutable char pointers, hence the data() of a local string and the const_cast
        // for the option.
        char* argv[] = {program.data(), const_cast<char*>(option.c_str())};
        std::ostringstream out, err;
        EXPECT_EQ(runFromCommandLine(2, argv, out, err), 0) << option;
        EXPECT_EQ(err.str(), "");
        EXPECT_FALSE(out.str().empty());
    }
    Options o;
    std::ostringstream out, err;
    // --help stops parsing with code 0 and writes the usage to standard output.
    ASSERT_EQ(readArguments({"--help"}, o, out, err), std::optional<int>(0));
    for (const char* form :
         {"battlesim MAP.bfd [--side allied|axis]", "battlesim --verify REPLAY [--digests]", "--seed N",
          "--seconds S", "--elapsed E", "--difficulty easy|average|hard"})
        EXPECT_NE(out.str().find(form), std::string::npos) << form << "\n" << out.str();
}

}  // namespace
}  // namespace battlesim
