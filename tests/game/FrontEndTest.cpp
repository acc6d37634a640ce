// The front end driven through whole frames: scripted mouse and keyboard in, recorded drawing
// and sound out.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "GameRig.h"
#include "support/Blocks.h"

using game_test::Rig;
using platform::vk::Escape;

namespace {

int plays(const Rig& rig, const std::string& sound) {
    int n = 0;
    for (const auto& p : rig.audio.log->plays)
        n += p.sound == sound;
    return n;
}

std::string label(const render::MenuItem* item) {
    return item->label;
}

}  // namespace

TEST(FrontEnd, StartsOnTheTitleOverAMenuBattlefieldWithTheTitleTexts) {
    Rig rig;
    rig.start();
    rig.frame();
    auto& menus = rig.game->menus();
    EXPECT_TRUE(menus.title.visible);
    EXPECT_FALSE(menus.skirmish.visible);
    EXPECT_FALSE(menus.pause.visible);
    EXPECT_FALSE(rig.game->battleAdvances());
    // Panels placed from the screen's centre; the first battlefield of Maps is preselected.
    EXPECT_FLOAT_EQ(menus.title.x, 320 - 75);
    EXPECT_FLOAT_EQ(menus.skirmish.y, 240 - 70);
    EXPECT_STREQ(rig.game->frontEnd().selectedMapFile, "Alpha.bfd");
    EXPECT_EQ(label(menus.battlefieldValue), "Alpha");
    EXPECT_TRUE(rig.drewText(shell::kTitleText));
    EXPECT_TRUE(rig.drewText(shell::kCaptionText));
    EXPECT_TRUE(rig.drewText("Version 2.1.0"));
    EXPECT_EQ(rig.game->terrain().maxX, 3000.0f);
    EXPECT_FLOAT_EQ(rig.game->camera().y, -480.0f);
}

TEST(FrontEnd, SkirmishClickDoesNotAlsoClickTheItemBelowItInTheNewPanel) {
    Rig rig(800, 600);
    rig.start();
    auto& menus = rig.game->menus();
    // This point is on the title's "Skirmish" and, once shown, on the skirmish panel's "Team".
    const float x = 350, y = 277;
    ASSERT_EQ(menus.title.hitTest(x, y), menus.titleSkirmish);
    rig.clickAt(x, y);
    EXPECT_FALSE(menus.title.visible);
    EXPECT_TRUE(menus.skirmish.visible);
    EXPECT_EQ(menus.skirmish.hovered, menus.team);
    EXPECT_EQ(rig.game->frontEnd().team, shell::kTeamAllied);
    EXPECT_EQ(label(menus.teamValue), "Allied");
    EXPECT_EQ(plays(rig, "sfx/button.wav"), 1);

    // A real click on it now does switch the side.
    rig.clickAt(x, y);
    EXPECT_EQ(rig.game->frontEnd().team, shell::kTeamAxis);
    EXPECT_EQ(label(menus.teamValue), "Axis");
}

TEST(FrontEnd, SkirmishChoicesCycle) {
    Rig rig;
    rig.start();
    auto& menus = rig.game->menus();
    rig.clickItem(menus.title, menus.titleSkirmish);
    const char* expected[] = {"Average", "Hard", "Easy"};
    for (const char* name : expected) {
        rig.clickItem(menus.skirmish, menus.difficulty);
        EXPECT_EQ(label(menus.difficultyValue), name);
    }
    EXPECT_EQ(rig.game->frontEnd().difficulty, shell::kDifficultyEasy);

    rig.clickItem(menus.skirmish, menus.weather);
    EXPECT_TRUE(rig.game->frontEnd().weatherEnabled);
    EXPECT_EQ(label(menus.weatherValue), "On");
    rig.clickItem(menus.skirmish, menus.weather);
    EXPECT_EQ(label(menus.weatherValue), "Off");

    // Battlefields in listing order, starting over after the last.
    rig.clickItem(menus.skirmish, menus.battlefield);
    EXPECT_EQ(label(menus.battlefieldValue), "Beta");
    rig.clickItem(menus.skirmish, menus.battlefield);
    EXPECT_EQ(label(menus.battlefieldValue), "Alpha");
    EXPECT_STREQ(rig.game->frontEnd().selectedMapFile, "Alpha.bfd");

    rig.clickItem(menus.skirmish, menus.back);
    EXPECT_TRUE(menus.title.visible);
    EXPECT_FALSE(menus.skirmish.visible);
}

TEST(FrontEnd, EscapeHeldOnTheSkirmishScreenOrCreditsReturnsToTheTitleAndStaysThere) {
    Rig rig;
    rig.start();
    auto& menus = rig.game->menus();
    rig.clickItem(menus.title, menus.titleSkirmish);
    ASSERT_TRUE(menus.skirmish.visible);
    rig.holdKey(Escape, 5);
    EXPECT_TRUE(menus.title.visible);
    EXPECT_FALSE(menus.skirmish.visible);
    EXPECT_FALSE(menus.pause.visible);

    rig.clickItem(menus.title, menus.titleCredits);
    EXPECT_TRUE(rig.game->frontEnd().creditsShown);
    EXPECT_TRUE(rig.drewText(shell::kCreditsMusicName));
    EXPECT_TRUE(rig.drewText("Design and Project Lead"));
    EXPECT_TRUE(rig.drewText(shell::kTitleText));
    rig.holdKey(Escape, 3);
    EXPECT_FALSE(rig.game->frontEnd().creditsShown);
    EXPECT_TRUE(menus.title.visible);
}

TEST(FrontEnd, ExitOnTheTitleAsksToQuit) {
    Rig rig;
    rig.start();
    rig.clickItem(rig.game->menus().title, rig.game->menus().titleExit);
    EXPECT_TRUE(rig.window.quit);
}

TEST(FrontEnd, StartLoadsTheChosenBattlefieldWithTheDifficultyAndOpensTheBattle) {
    Rig rig;
    rig.start();
    auto& menus = rig.game->menus();
    rig.clickItem(menus.title, menus.titleSkirmish);
    rig.clickItem(menus.skirmish, menus.team);        // Axis
    rig.clickItem(menus.skirmish, menus.difficulty);  // Average
    rig.clickItem(menus.skirmish, menus.difficulty);  // Hard
    rig.clickItem(menus.skirmish, menus.start);
    EXPECT_FALSE(menus.anyShown());
    EXPECT_TRUE(rig.game->battleAdvances());
    EXPECT_EQ(rig.game->terrain().maxX, 4000.0f);
    EXPECT_EQ(rig.game->battlefield().weatherType, 2);
    // Axis on Hard: the Allied side gets the extra soldier.
    EXPECT_EQ(rig.game->allied().maxSoldiers, 4);
    EXPECT_EQ(rig.game->axis().maxSoldiers, 3);
    EXPECT_EQ(rig.game->allied().reinforcementInterval, 800.0f);
    // Each side holds the flag at its own end.
    ASSERT_NE(rig.game->allied().rallyFlag, nullptr);
    ASSERT_NE(rig.game->axis().rallyFlag, nullptr);
    EXPECT_EQ(rig.game->allied().rallyFlag->x, 200.0f);
    EXPECT_EQ(rig.game->axis().rallyFlag->x, 3800.0f);
    // The camera starts above the ground at the battlefield's middle.
    EXPECT_FLOAT_EQ(rig.game->camera().x, 2000.0f - 320.0f);
    EXPECT_LE(rig.game->camera().y + 480.0f, 0.0f);
}

TEST(FrontEnd, EscapeHeldInBattleKeepsThePauseMenuOpenAndTheBattleStill) {
    Rig rig;
    rig.start();
    rig.startBattle();
    const float timer = rig.game->allied().reinforcementTimer;
    rig.holdKey(Escape, 6);
    auto& menus = rig.game->menus();
    EXPECT_TRUE(menus.pause.visible);
    EXPECT_FALSE(menus.title.visible);
    EXPECT_FALSE(rig.game->battleAdvances());
    rig.frame(1000);
    EXPECT_TRUE(menus.pause.visible);
    EXPECT_EQ(rig.game->allied().reinforcementTimer, timer);
    EXPECT_TRUE(rig.drewText("Paused"));
}

TEST(FrontEnd, ResumeWithTheButtonStillHeldDoesNotReachTheBattle) {
    Rig rig;
    rig.start();
    rig.startBattle();
    rig.holdKey(Escape, 1);
    auto& menus = rig.game->menus();
    ASSERT_TRUE(menus.pause.visible);

    auto& in = rig.game->input();
    in.cursorX = menus.pause.x + menus.resume->x + 20;
    in.cursorY = menus.pause.y + menus.resume->y + 5;
    rig.mice.queue(0, 0, true);
    rig.frame();
    EXPECT_FALSE(menus.pause.visible);
    EXPECT_TRUE(rig.game->frontEnd().mouseSuppressed);
    EXPECT_EQ(in.leftClicked, 0);
    EXPECT_EQ(in.leftButton, 0);
    // Still held in the next frames: the battle sees no button at all.
    rig.frame();
    rig.frame();
    EXPECT_EQ(in.leftButton, 0);
    EXPECT_EQ(in.leftClicked, 0);
    // Released and pressed again: a click like any other.
    rig.mice.queue(0, 0, false);
    rig.frame();
    EXPECT_FALSE(rig.game->frontEnd().mouseSuppressed);
    rig.mice.queue(0, 0, true);
    rig.frame();
    EXPECT_EQ(in.leftClicked, 1);
    EXPECT_NE(in.leftButton, 0);
}

TEST(FrontEnd, PauseExitShowsDefeatWithBothLossCountsAndEscapeGoesBackToTheTitle) {
    Rig rig;
    rig.start();
    rig.startBattle();
    rig.holdKey(Escape, 1);
    rig.game->allied().losses = 2;
    rig.game->axis().losses = 5;
    auto& menus = rig.game->menus();
    rig.clickItem(menus.pause, menus.pauseExit);
    EXPECT_TRUE(rig.game->frontEnd().battleAbandoned);
    EXPECT_FALSE(rig.game->battleAdvances());
    EXPECT_TRUE(rig.drewText("DEFEAT"));
    EXPECT_FALSE(rig.drewText("VICTORY"));
    EXPECT_TRUE(rig.drewText("Allied losses: 2"));
    EXPECT_TRUE(rig.drewText("Axis losses: 5"));
    EXPECT_TRUE(rig.drewText("Press ESC to continue"));

    rig.holdKey(Escape, 1);
    EXPECT_TRUE(menus.title.visible);
    EXPECT_EQ(rig.game->terrain().maxX, 3000.0f);  // a menu battlefield again
    EXPECT_EQ(rig.game->fadeAlpha(), 255.0f - 4.0f);
}

TEST(FrontEnd, BothSidesLosingInOneFrameDrawsBothWords) {
    Rig rig;
    rig.start();
    rig.startBattle();
    // Nobody holds a flag any more and nobody has landed yet.
    for (world::Flag* f = rig.game->mapObjects().firstFlag(); f; f = f->next)
        f->owner = nullptr;
    rig.frame(20 * 301);  // the first waves are due and find no flag to rally at
    EXPECT_TRUE(rig.game->outcome().alliedLost);
    EXPECT_TRUE(rig.game->outcome().axisLost);
    EXPECT_EQ(rig.countText("DEFEAT"), 1);
    EXPECT_EQ(rig.countText("VICTORY"), 1);
    // The battle runs on behind the texts.
    EXPECT_TRUE(rig.game->battleAdvances());
}

TEST(FrontEnd, ASideWithoutFlagsButWithSoldiersHasNotLostYetEscapeLeavesTheBattle) {
    Rig rig;
    rig.start();
    rig.startBattle();
    for (world::Flag* f = rig.game->mapObjects().firstFlag(); f; f = f->next)
        f->owner = &rig.game->axis();
    rig.game->allied().addSoldier(1000, -400);
    rig.frame(20 * 301);
    EXPECT_FALSE(rig.game->outcome().alliedLost);
    EXPECT_FALSE(rig.drewText("DEFEAT"));
    EXPECT_FALSE(rig.drewText("VICTORY"));
    // Waiting for a soldier without a flag to rally at: no respawn screen.
    EXPECT_EQ(rig.game->playerSoldier(), nullptr);
    EXPECT_FALSE(rig.drewText("Assault"));
    rig.holdKey(Escape, 1);
    EXPECT_TRUE(rig.game->menus().title.visible);
    EXPECT_FALSE(rig.game->menus().pause.visible);
}

TEST(FrontEnd, NoBattlefieldsInMapsSaysSoAndStartKeepsTheMenuBattlefield) {
    Rig rig(640, 480, false);
    game_test::writeBattlefield("MenuJungle.bfd", 3000, 1);
    game_test::writeBattlefield("MenuSnow.bfd", 3000, 1);
    game_test::writeBattlefield("MenuWasteland.bfd", 3000, 1);
    rig.start();
    EXPECT_EQ(label(rig.game->menus().battlefieldValue), "No maps in directory");
    rig.startBattle();
    EXPECT_TRUE(rig.game->battleAdvances());
    EXPECT_EQ(rig.game->terrain().maxX, 3000.0f);
}

// Runs `body` in a child process and waits at most `seconds` for it: a regression to a hang must
// fail the test, not stall the suite. The child's exit status is the result.
template <class Body>
int runGuarded(Body body, int seconds) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    for (int waited = 0; waited < seconds * 10; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ::usleep(100000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

TEST(FrontEnd, ATerrainReachingFarAboveTheStartStopsTheClimbAScreenAboveItsTop) {
    Rig rig;
    {
        // Flat ground with a spike reaching the least y a battlefield file can hold.
        world::Terrain terrain;
        world::OverlayList back, front;
        world::MapObjects objects;
        battle::testing::addBlock(terrain, 0, -40, 4000, 0);
        terrain.addPolygon(terrain.addVertex(1000, -40), terrain.addVertex(3000, -40),
                           terrain.addVertex(2000, -2147483648.0f), 0);
        objects.addFlag(200, -40);
        objects.addFlag(3800, -40);
        world::BattlefieldSettings settings;
        settings.themeDirectory = "Graphics/test";
        ASSERT_TRUE(world::saveBattlefield("Maps/Alpha.bfd", terrain, back, front, objects, settings));
    }
    rig.start();
    const int result = runGuarded(
        [&] {
            rig.startBattle();
            const float top = rig.game->terrain().minY;
            const float y = rig.game->camera().y;
            const float x = rig.game->camera().x + 320.0f;
            const bool clear = !rig.game->terrain().findPolygonAt(x, y + 240.0f, true);
            // The camera stands a screen above the spike's tip (as near as a float so high can be).
            return top == -2147483648.0f && clear && std::abs(y - (top - 480.0f)) <= 256.0f ? 0 : 3;
        },
        120);
    EXPECT_EQ(result, 0) << (result < 0 ? "the climb never ended" : "the camera stopped elsewhere");
}
