// The battle half of a frame: the player's soldier and class, camera, listener, weather and the
// heads-up drawing, run through whole frames of the game.
#include <cmath>

#include "GameRig.h"
#include "battle/SoldierImages.h"

using game_test::Rig;

namespace {

constexpr int kDown = 'S';
constexpr int kUp = 'W';

int rainStreaks(const Rig& rig) {
    int n = 0;
    for (const auto& d : rig.graphics.lastDevice->draws)
        n += d.type == platform::Primitive::LineStrip && d.vertices.size() == 2 &&
             d.vertices[1].colour == 0xB00058B3u;
    return n;
}

// Runs frames until the player's first soldier has been dropped.
void waitForSoldier(Rig& rig) {
    for (int i = 0; i < 10 && !rig.game->playerSoldier(); ++i)
        rig.frame(20 * 100);
    ASSERT_NE(rig.game->playerSoldier(), nullptr);
}

std::string indicatorFile() {
    return shell::soldierImageFile(battle::soldier_image::kPowerIndicator, false);
}

}  // namespace

TEST(BattleFrame, RespawnScreenChoiceBecomesTheClassOfTheDroppedSoldier) {
    Rig rig;
    rig.start();
    rig.startBattle();
    // The countdown in thirtieths of the timer: 300 shows 10, below 30 it shows 0.
    const std::pair<float, const char*> countdown[] = {{300.0f, "10"}, {299.0f, "9"}, {29.0f, "0"}};
    for (const auto& [timer, text] : countdown) {
        rig.game->allied().reinforcementTimer = timer;
        rig.frame(0);
        EXPECT_TRUE(rig.drewText(text)) << timer;
    }
    rig.game->allied().reinforcementTimer = 300.0f;
    rig.frame();
    // The names in the side's faint colour, the chosen one once more.
    EXPECT_EQ(rig.countText("Assault"), 2);
    EXPECT_EQ(rig.countText("Artillery"), 1);

    rig.holdKey(kDown, 4);  // one step, not four
    EXPECT_EQ(rig.game->classChoice().selectedClass, battle::Recon);
    rig.frame();
    rig.holdKey(kDown, 1);
    EXPECT_EQ(rig.game->classChoice().selectedClass, battle::Support);
    EXPECT_EQ(rig.countText("Support"), 2);

    waitForSoldier(rig);
    battle::Soldier& s = *rig.game->playerSoldier();
    EXPECT_EQ(s.soldierClass, battle::Support);
    // The parachute is heard where he drops; the cursor waits in the centre for him.
    bool heard = false;
    for (const auto& p : rig.audio.log->plays)
        heard |= p.sound == "sfx/parachute.wav";
    EXPECT_TRUE(heard);
    EXPECT_FLOAT_EQ(rig.game->input().cursorX, 320.0f);
    EXPECT_FLOAT_EQ(rig.game->input().cursorY, 240.0f);
    // Now the crosshair is the pointer and the respawn screen is gone.
    rig.frame();
    auto cross = rig.drawsOf("Graphics/crosshair.bmp");
    ASSERT_EQ(cross.size(), 1u);
    EXPECT_FLOAT_EQ(cross[0].vertices[0].x, rig.game->input().cursorX - 8.0f);
    EXPECT_FALSE(rig.drewText("Recon"));
}

TEST(BattleFrame, ListenerAtTheScreenCentreWhileWaiting) {
    Rig rig;
    rig.start();
    rig.startBattle();
    const float camX = rig.game->camera().x, camY = rig.game->camera().y;
    rig.frame();
    EXPECT_FLOAT_EQ(rig.audio.listener.x, camX + 320.0f);
    EXPECT_FLOAT_EQ(rig.audio.listener.y, -250.0f);
    EXPECT_FLOAT_EQ(rig.audio.listener.z, camY + 240.0f);
}

TEST(BattleFrame, CameraFollowsTheSoldierHalfWayAndTheMouseMovesItOtherwise) {
    Rig rig;
    rig.start();
    // On the title the mouse drifts the view at a third of its movement.
    const float x0 = rig.game->camera().x;
    rig.mice.queue(120, 0);  // 90 px after the sensitivity
    rig.frame();
    EXPECT_FLOAT_EQ(rig.game->camera().x, x0 + 30.0f);

    rig.startBattle();
    waitForSoldier(rig);
    const float prevX = rig.game->camera().x;
    const float prevY = rig.game->camera().y;
    rig.frame();
    const battle::Soldier& s = *rig.game->playerSoldier();
    const auto& in = rig.game->input();
    // 640 wide: the view leads by the cursor's whole offset from the centre.
    const float targetX = s.x - 320 + (in.cursorX - 320);
    const float targetY = s.y - 32 - 240 + (in.cursorY - 240);
    float expectX = (targetX + prevX) / 2;
    float expectY = (targetY + prevY) / 2;
    if (expectX < 0)
        expectX = 0;
    if (expectY + 480 > 0)
        expectY = -480;
    EXPECT_FLOAT_EQ(rig.game->camera().x, expectX);
    EXPECT_FLOAT_EQ(rig.game->camera().y, expectY);
}

TEST(BattleFrame, WeatherOnTheTitleAlwaysInBattleOnlyWhenChosen) {
    Rig rig;
    rig.start();
    rig.frame();
    EXPECT_EQ(rainStreaks(rig), shell::kWeatherParticles);

    auto& menus = rig.game->menus();
    rig.clickItem(menus.title, menus.titleSkirmish);
    rig.clickItem(menus.skirmish, menus.battlefield);  // Beta: rain
    rig.clickItem(menus.skirmish, menus.start);
    rig.frame();
    EXPECT_EQ(rig.game->battlefield().weatherType, 1);
    EXPECT_EQ(rainStreaks(rig), 0);

    rig.holdKey(platform::vk::Escape, 1);
    rig.clickItem(menus.pause, menus.pauseExit);
    rig.holdKey(platform::vk::Escape, 1);  // back to the title
    rig.clickItem(menus.title, menus.titleSkirmish);
    rig.clickItem(menus.skirmish, menus.weather);
    rig.clickItem(menus.skirmish, menus.battlefield);  // the listing starts again at Alpha
    ASSERT_STREQ(rig.game->frontEnd().selectedMapFile, "Beta.bfd");
    rig.clickItem(menus.skirmish, menus.start);
    rig.frame();
    EXPECT_EQ(rainStreaks(rig), shell::kWeatherParticles);
}

TEST(BattleFrame, KeyHeldWhenTheSoldierDiesDoesNotChangeTheNextClass) {
    Rig rig;
    rig.start();
    rig.startBattle();
    waitForSoldier(rig);
    rig.keyboard.press(kUp);
    rig.frame();
    EXPECT_TRUE(rig.game->classChoice().classKeyLatch);
    rig.game->playerSoldier()->dead = true;
    rig.frame();
    EXPECT_EQ(rig.game->playerSoldier(), nullptr);
    rig.frame();
    rig.frame();
    EXPECT_EQ(rig.game->classChoice().selectedClass, battle::Assault);
    rig.keyboard.release(kUp);
    rig.frame();
    rig.holdKey(kUp, 1);
    EXPECT_EQ(rig.game->classChoice().selectedClass, battle::Artillery);
}

TEST(BattleFrame, MarkerMortarArcAndHeatRing) {
    Rig rig;
    rig.start();
    rig.startBattle();
    waitForSoldier(rig);
    // Paused the soldier stands still while his indicators are still drawn.
    rig.holdKey(platform::vk::Escape, 1);
    battle::Soldier& s = *rig.game->playerSoldier();
    s.soldierClass = battle::Artillery;
    s.mortarPower = 65.0f;
    rig.frame();
    float camX = rig.game->camera().x, camY = rig.game->camera().y;
    auto marker = rig.drawsOf(shell::soldierImageFile(battle::soldier_image::kPlayerMarker, false));
    ASSERT_FALSE(marker.empty());
    const auto& m = marker.back();
    EXPECT_EQ(m.vertices[0].colour, shell::kMarkerColour);
    EXPECT_EQ(m.state.magFilter, platform::Filter::Point);
    EXPECT_NEAR((m.vertices[0].x + m.vertices[2].x) / 2, s.x - camX, 1.0f);
    EXPECT_NEAR((m.vertices[0].y + m.vertices[2].y) / 2, s.y - 12 - camY, 1.0f);

    // Thick smoke over him: the marker once more, in his side's colour, so he is not lost.
    rig.game->effects().addSmokePuff(s.x, s.y - 12, 0, 0, 200, 0, 0, 2);
    rig.frame();
    marker = rig.drawsOf(shell::soldierImageFile(battle::soldier_image::kPlayerMarker, false));
    ASSERT_GE(marker.size(), 2u);
    EXPECT_EQ(marker[marker.size() - 2].vertices[0].colour, shell::kMarkerColour);
    EXPECT_EQ(marker.back().vertices[0].colour, shell::kAlliedMarkerInSmoke);
    rig.game->effects().clearSmoke();
    rig.frame();
    camX = rig.game->camera().x;
    camY = rig.game->camera().y;

    auto ticks = rig.drawsOf(indicatorFile());
    ASSERT_EQ(ticks.size(), 3u);  // 0, 30 and 60 degrees are below 65
    for (const auto& t : ticks)
        EXPECT_EQ(t.vertices[0].colour, 0xFF00FF00u);
    // The first tick stands straight above the soldier's head.
    const auto& first = ticks[0];
    EXPECT_NEAR((first.vertices[0].x + first.vertices[2].x) / 2, static_cast<int>(s.x) - camX, 1.0f);
    EXPECT_NEAR((first.vertices[0].y + first.vertices[2].y) / 2, static_cast<int>(s.y) - camY - 12 - 15,
                1.0f);

    s.soldierClass = battle::Assault;
    s.heat = 0.5f;
    rig.frame();
    ticks = rig.drawsOf(indicatorFile());
    ASSERT_EQ(ticks.size(), 6u);  // every 30 degrees below 180
    EXPECT_EQ(ticks[0].vertices[0].colour, 0xFFB1B17Fu);
    const auto& in = rig.game->input();
    EXPECT_NEAR((ticks[0].vertices[0].y + ticks[0].vertices[2].y) / 2, static_cast<int>(in.cursorY) - 13,
                1.0f);

    s.soldierClass = battle::Recon;
    rig.frame();
    EXPECT_TRUE(rig.drawsOf(indicatorFile()).empty());
}

TEST(BattleFrame, DrawingEndsWithTheFadeAndTheFadeLastsSixtyThreeAndThreeQuarterUnits) {
    Rig rig;
    rig.start();
    rig.frame(20);  // 255 - 4
    auto& last = rig.device().draws.back();
    EXPECT_EQ(last.type, platform::Primitive::TriangleFan);
    EXPECT_EQ(last.state.texture, nullptr);
    EXPECT_EQ(last.vertices[0].colour, 0xFB000000u);
    // The pointer comes before the texts and the fade.
    auto& draws = rig.device().draws;
    auto cursor = rig.drawsOf("Graphics/cursor.bmp");
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0].state.magFilter, platform::Filter::Point);

    rig.frame(20 * 61);  // 62 units in all: 7 left
    EXPECT_FLOAT_EQ(rig.game->fadeAlpha(), 7.0f);
    rig.frame(35);  // 63.75 units in all
    EXPECT_EQ(rig.game->fadeAlpha(), 0.0f);
    ASSERT_FALSE(draws.empty());
    EXPECT_NE(draws.back().state.texture, nullptr);
}

TEST(BattleFrame, MusicIsMutedWhileTheWindowHasLostTheFocus) {
    Rig rig;
    rig.start();
    rig.frame();
    EXPECT_FALSE(rig.game->music().muted());
    rig.window.hasFocus = false;
    rig.frame();
    EXPECT_TRUE(rig.game->music().muted());
    rig.window.hasFocus = true;
    rig.frame();
    EXPECT_FALSE(rig.game->music().muted());
}
