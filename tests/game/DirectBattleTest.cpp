// Starting the game straight into one battle (the editor's play-test), the game's command line
// that asks for it, and its check of the battlefield file.
#include "GameRig.h"
#include "shell/DirectBattle.h"
#include "shell/GameCommandLine.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using platform::vk::Escape;

namespace game_test {
namespace {

// One command line and the status readGameCommandLine should give for it: nullopt lets the game
// run, 0 ends it after help or version, and 2 is a refusal.
struct GameLine {
    std::vector<std::string> args;
    std::optional<int> status;  // nothing: the game goes on
    std::string err;            // the refusal's first line
};

TEST(GameCommandLine, ReadsItsOptionsAndRefusesTheRest) {
    const GameLine lines[] = {
        {{}, std::nullopt, ""},
        {{"--battlefield", "/tmp/a b.bfd", "--side", "axis", "--difficulty", "hard"}, std::nullopt, ""},
        {{"--replay", "r.vrp"}, std::nullopt, ""},
        {{"--side", "axis"}, std::nullopt, ""},
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
        {{"--bogus"}, 2, "game: unknown option '--bogus'"},
        {{"--battelfield", "x.bfd"}, 2, "game: unknown option '--battelfield'"},
        {{"x.bfd"}, 2, "game: unexpected argument 'x.bfd'"},
        {{"--battlefield"}, 2, "game: missing value after --battlefield"},
        {{"--battlefield", "--side", "axis"}, 2, "game: missing value after --battlefield"},
        {{"--replay"}, 2, "game: missing value after --replay"},
        {{"--battlefield", ""}, 2, "game: bad value '' for --battlefield (an empty file name)"},
        {{"--battlefield", "x", "--side", "red"},
         2,
         "game: bad value 'red' for --side (one of allied, axis)"},
        {{"--difficulty", "insane", "--battlefield", "x"},
         2,
         "game: bad value 'insane' for --difficulty (one of easy, average, hard)"},
        {{"--battlefield", "x", "--replay", "r"},
         2,
         "game: --replay and --battlefield cannot be used together"},
    };
    // Each line gets fresh options and streams. A refusal writes its first line and then a hint to
    // try --help, and only a status of 0 writes anything to out.
    for (const GameLine& line : lines) {
        shell::GameOptions options;
        std::ostringstream out, err;
        const auto status = shell::readGameCommandLine("game", line.args, options, out, err);
        const std::string what = testing::PrintToString(line.args);
        EXPECT_EQ(status, line.status) << what << err.str();
        if (line.status == 2)
            EXPECT_EQ(err.str(), line.err + "\nTry 'game --help'.\n") << what;
        else
            EXPECT_EQ(err.str(), "") << what;
        EXPECT_EQ(out.str().empty(), line.status != 0) << what;
    }

    shell::GameOptions options;
    std::ostringstream out, err;
    // The same options object is filled again by later calls. The checks that direct is emptied
    // show that each call rebuilds it rather than adding to it.
    ASSERT_EQ(shell::readGameCommandLine("game", lines[1].args, options, out, err), std::nullopt);
    ASSERT_TRUE(options.direct.has_value());
    EXPECT_EQ(options.direct->file, "/tmp/a b.bfd");
    EXPECT_EQ(options.direct->team, shell::kTeamAxis);
    EXPECT_EQ(options.direct->difficulty, shell::kDifficultyHard);
    EXPECT_FALSE(options.replay.has_value());
    ASSERT_EQ(shell::readGameCommandLine("game", {"--battlefield", "x.bfd"}, options, out, err),
              std::nullopt);
    // With only --battlefield given, the side falls back to allied and the difficulty to average.
    EXPECT_EQ(options.direct->team, shell::kTeamAllied);
    EXPECT_EQ(options.direct->difficulty, shell::kDifficultyAverage);
    // --side alone shapes no battle.
    ASSERT_EQ(shell::readGameCommandLine("game", lines[3].args, options, out, err), std::nullopt);
    EXPECT_FALSE(options.direct.has_value());
    ASSERT_EQ(shell::readGameCommandLine("game", lines[2].args, options, out, err), std::nullopt);
    EXPECT_EQ(options.replay, std::optional<std::string>("r.vrp"));
    EXPECT_FALSE(options.direct.has_value());

    // --help names every option, its values among them.
    std::ostringstream help;
    // Help exits with 0 and lists each option with its value form, for example --side allied|axis.
    ASSERT_EQ(shell::readGameCommandLine("game", {"--help"}, options, help, err), 0);
    for (const char* option : {"--battlefield FILE", "--side allied|axis", "--difficulty easy|average|hard",
                               "--replay FILE", "--version", "--help"})
        EXPECT_NE(help.str().find(option), std::string::npos) << option;
}

// battlefieldProblem returns an empty string for a readable battlefield. Otherwise it returns a
// short reason, which differs for a missing path, a folder and content that cannot be read.
TEST(GameCommandLine, SaysWhyABattlefieldCannotBeRead) {
    ScratchDirectory scratch;
    writeBattlefield("Good.bfd", 3000, 2);
    EXPECT_EQ(shell::battlefieldProblem("Good.bfd"), "");
    EXPECT_EQ(shell::battlefieldProblem("Missing.bfd"), "no such file");
    std::filesystem::create_directory("Folder.bfd");
    EXPECT_EQ(shell::battlefieldProblem("Folder.bfd"), "a folder, not a file");
    // A file whose numbers stop at a non-number and an empty file get the same reason.
    std::ofstream("Broken.bfd") << "3 1 2 x";
    EXPECT_EQ(shell::battlefieldProblem("Broken.bfd"), "not a battlefield file, or a damaged one");
    std::ofstream("Empty.bfd").flush();
    EXPECT_EQ(shell::battlefieldProblem("Empty.bfd"), "not a battlefield file, or a damaged one");
}

// A direct battle skips every menu and loads the named file, here 3000 wide. Playing Axis on Hard
// gives the allied side 4 soldiers at most, and the axis side gets a rally flag.
TEST(DirectBattle, OpensInTheBattleAndEndsTheGameWhenLeft) {
    Rig rig;
    writeBattlefield("Edited.bfd", 3000, 2);
    rig.game->setDirectBattle({"Edited.bfd", shell::kTeamAxis, shell::kDifficultyHard});
    rig.start();
    rig.frame();
    auto& menus = rig.game->menus();
    EXPECT_FALSE(menus.anyShown());
    EXPECT_TRUE(rig.game->battleAdvances());
    EXPECT_EQ(rig.game->terrain().maxX, 3000.0f);
    EXPECT_EQ(rig.game->allied().maxSoldiers, 4);  // Axis on Hard
    ASSERT_NE(rig.game->axis().rallyFlag, nullptr);

    // Escape pauses as always; "Exit" abandons the battle, and Escape then ends the game
    // instead of going back to the title.
    rig.holdKey(Escape, 1);
    ASSERT_TRUE(menus.pause.visible);
    rig.clickItem(menus.pause, menus.pauseExit);
    // Leaving through Exit does not quit yet. The next Escape quits the game instead of opening
    // the title.
    EXPECT_FALSE(rig.window.quit);
    rig.holdKey(Escape, 1);
    EXPECT_TRUE(rig.window.quit);
    EXPECT_FALSE(menus.title.visible);
}

}  // namespace
}  // namespace game_test
