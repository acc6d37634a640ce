// The bindings and the controller in whole frames of the game: menus chosen with the controller
// alone, the battle's requests from rebound keys and from the controller, class buttons, rumble.
#include "GameRig.h"
#include "platform/testing/ScriptedPad.h"

using game_test::Rig;
using input::Action;
using platform::PadAxis;
using platform::PadButton;
using platform::testing::ScriptedGamepads;

namespace {

struct PadRig : Rig {
    ScriptedGamepads pad;
    PadRig() {
        pad.state.connected = true;
        game->setGamepads(&pad);
    }
    void press(PadButton b, int frames = 1) {
        pad.press(b);
        for (int i = 0; i < frames; ++i)
            frame();
        pad.press(b, false);
        frame();
    }
    const render::MenuItem* underCursor(const render::Menu& menu) {
        return const_cast<render::Menu&>(menu).hitTest(game->input().cursorX, game->input().cursorY);
    }
    void waitForSoldier() {
        for (int i = 0; i < 10 && !game->playerSoldier(); ++i)
            frame(20 * 100);
        ASSERT_NE(game->playerSoldier(), nullptr);
        // Down on the ground before he is steered.
        for (int i = 0; i < 20; ++i)
            frame(200);
    }
    std::size_t shots() const { return game->allied().bullets.size(); }
};

TEST(Controls, TheControllerAloneGoesFromTheTitleIntoABattleAndPauses) {
    PadRig rig;
    rig.start();
    rig.frame();
    auto& menus = rig.game->menus();
    // Choosing with nothing under the pointer first points at the first item.
    rig.press(PadButton::A);
    EXPECT_EQ(rig.underCursor(menus.title), menus.titleSkirmish);
    rig.press(PadButton::DpadDown);
    EXPECT_EQ(rig.underCursor(menus.title), menus.titleCredits);
    rig.pad.tilt(PadAxis::LeftY, -0.9f);  // the stick steps too
    rig.frame();
    rig.pad.tilt(PadAxis::LeftY, 0.0f);
    rig.frame();
    EXPECT_EQ(rig.underCursor(menus.title), menus.titleSkirmish);
    rig.press(PadButton::A);
    ASSERT_TRUE(menus.skirmish.visible);

    // B goes back as Escape does; then into the skirmish screen again and down to Start.
    rig.press(PadButton::B);
    EXPECT_TRUE(menus.title.visible);
    EXPECT_FALSE(menus.skirmish.visible);
    rig.press(PadButton::A);
    ASSERT_TRUE(menus.skirmish.visible);
    rig.press(PadButton::A);  // the pointer was left on the title's Skirmish: first item here
    for (int i = 0; i < 5; ++i)
        rig.press(PadButton::DpadDown);
    rig.press(PadButton::DpadRight);
    ASSERT_EQ(rig.underCursor(menus.skirmish), menus.start);
    rig.press(PadButton::A);
    ASSERT_FALSE(menus.skirmish.visible);
    ASSERT_TRUE(rig.game->battleAdvances());

    rig.waitForSoldier();
    // The right stick aims; the right trigger fires one shot per pull for Assault.
    const float x0 = rig.game->input().cursorX;
    rig.pad.tilt(PadAxis::RightX, 1.0f);
    rig.frame();
    rig.pad.tilt(PadAxis::RightX, 0.0f);
    EXPECT_GT(rig.game->input().cursorX, x0);
    const std::size_t before = rig.shots();
    rig.pad.tilt(PadAxis::RightTrigger, 1.0f);
    for (int i = 0; i < 60; ++i)
        rig.frame();
    EXPECT_EQ(rig.shots(), before + 1);
    rig.pad.tilt(PadAxis::RightTrigger, 0.0f);
    rig.frame();

    // B is a battle button here (a class), not a way out; Start pauses.
    rig.press(PadButton::B);
    EXPECT_FALSE(menus.pause.visible);
    rig.press(PadButton::Start);
    EXPECT_TRUE(menus.pause.visible);
    // Exit from the pause menu: the end screen names the controller's button.
    for (int i = 0; i < 4 && rig.underCursor(menus.pause) != menus.pauseExit; ++i)
        rig.press(PadButton::DpadDown);
    ASSERT_EQ(rig.underCursor(menus.pause), menus.pauseExit);
    rig.press(PadButton::A);
    EXPECT_TRUE(rig.game->frontEnd().battleAbandoned);
    EXPECT_TRUE(rig.drewText("Press B to continue"));
    rig.pad.state.family = platform::PadFamily::PlayStation;
    rig.frame();
    EXPECT_TRUE(rig.drewText("Press Circle to continue"));
    rig.press(PadButton::B);
    EXPECT_TRUE(menus.title.visible);
    // Back on the keyboard, the keyboard's name comes back.
    rig.holdKey(platform::vk::Escape, 1);
    rig.frame();
    rig.press(PadButton::A);
    rig.press(PadButton::DpadDown);
    rig.press(PadButton::A);  // Credits
    ASSERT_TRUE(rig.game->frontEnd().creditsShown);
    rig.keyboard.press('A');
    rig.frame();
    rig.keyboard.release('A');
    EXPECT_TRUE(rig.drewText("Press ESC to continue"));
}

TEST(Controls, AReboundFireKeyFiresAndTheMouseButtonNoLonger) {
    Rig rig;
    input::Controls controls = rig.game->controls();
    controls[Action::Fire] = {{input::DeviceInput{input::DeviceInput::Kind::Key, 'F'}}, {}};
    rig.game->setControls(controls);
    rig.start();
    rig.startBattle();
    for (int i = 0; i < 10 && !rig.game->playerSoldier(); ++i)
        rig.frame(20 * 100);
    ASSERT_NE(rig.game->playerSoldier(), nullptr);
    for (int i = 0; i < 20; ++i)
        rig.frame(200);
    const std::size_t before = rig.game->allied().bullets.size();
    rig.mice.queue(0, 0, true);
    for (int i = 0; i < 30; ++i)
        rig.frame();
    rig.mice.queue(0, 0, false);
    rig.frame();
    EXPECT_EQ(rig.game->allied().bullets.size(), before);
    rig.holdKey('F', 30);
    EXPECT_EQ(rig.game->allied().bullets.size(), before + 1);
}

TEST(Controls, AClassButtonStepsTheChoiceToItsClass) {
    PadRig rig;
    rig.start();
    rig.startBattle();
    rig.press(PadButton::A);  // Artillery, three steps away
    for (int i = 0; i < 8; ++i)
        rig.frame();
    EXPECT_EQ(rig.game->classChoice().selectedClass, battle::Artillery);
    rig.press(PadButton::Y);  // Recon: on round the four classes
    for (int i = 0; i < 8; ++i)
        rig.frame();
    EXPECT_EQ(rig.game->classChoice().selectedClass, battle::Recon);
    rig.waitForSoldier();
    EXPECT_EQ(rig.game->playerSoldier()->soldierClass, battle::Recon);
}

TEST(Controls, TheControllerRumblesWhenThePlayerIsHitUnlessSwitchedOff) {
    for (const bool on : {true, false}) {
        PadRig rig;
        input::Controls controls = rig.game->controls();
        controls.rumble = on;
        rig.game->setControls(controls);
        rig.start();
        rig.startBattle();
        rig.waitForSoldier();
        rig.pad.rumbles.clear();
        rig.game->playerSoldier()->health -= 1;
        rig.frame();
        EXPECT_EQ(rig.pad.rumbles.size(), on ? 1u : 0u);
    }
}

}  // namespace
