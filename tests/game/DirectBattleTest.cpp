// Starting the game straight into one battle (the editor's play-test) and the options that ask
// for it.
#include "GameRig.h"
#include "shell/DirectBattle.h"

using platform::vk::Escape;

namespace game_test {
namespace {

TEST(DirectBattleOptions, ReadTheBattlefieldSideAndDifficulty) {
    std::optional<shell::DirectBattle> battle;
    std::string error;
    ASSERT_TRUE(shell::parseDirectBattle(
        {"--fullscreen-ignored", "--battlefield", "/tmp/a b.bfd", "--side", "axis", "--difficulty", "hard"},
        battle, error));
    ASSERT_TRUE(battle.has_value());
    EXPECT_EQ(battle->file, "/tmp/a b.bfd");
    EXPECT_EQ(battle->team, shell::kTeamAxis);
    EXPECT_EQ(battle->difficulty, shell::kDifficultyHard);

    ASSERT_TRUE(shell::parseDirectBattle({"something", "else"}, battle, error));
    EXPECT_FALSE(battle.has_value());
    ASSERT_TRUE(shell::parseDirectBattle({"--battlefield", "x.bfd"}, battle, error));
    EXPECT_EQ(battle->team, shell::kTeamAllied);
    EXPECT_EQ(battle->difficulty, shell::kDifficultyAverage);

    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--battlefield"},
                                               {"--battlefield", "x", "--side", "red"},
                                               {"--battlefield", "x", "--difficulty"},
                                               {"--difficulty", "insane", "--battlefield", "x"},
                                               {"--battlefield", ""}}) {
        error.clear();
        EXPECT_FALSE(shell::parseDirectBattle(bad, battle, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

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
    EXPECT_FALSE(rig.window.quit);
    rig.holdKey(Escape, 1);
    EXPECT_TRUE(rig.window.quit);
    EXPECT_FALSE(menus.title.visible);
}

}  // namespace
}  // namespace game_test
