// The real game played with a controller alone: from the title screen through the skirmish
// screen into a battle, walking, aiming, firing and pausing, with no keyboard or mouse event at
// all. The controller is SDL's virtual joystick inside the game, fed from a file named by
// VELMORA_TEST_PAD (SDL can attach a virtual joystick only inside its own process, and the
// kernel's uinput is not open to tests), so SDL's game controller mapping, hot-plug and state all
// run as with a real controller. What the battle read is checked in the replay it leaves, and the
// screens on screenshots. Arguments: the game binary, the data tree, a directory for screenshots.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "replay/Stream.h"
#include "support/EndToEnd.h"
#include "support/ReplayFrames.h"
#include "support/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Shot;

std::string gGame;
std::string gData;
std::string gArtefactDir;

bool yellowText(const unsigned char* p) {
    return p[0] > 220 && p[1] > 220 && p[2] < 60;
}

class GamepadEndToEnd : public testsupport::ProgramEndToEnd {
  protected:
    GamepadEndToEnd()
        : ProgramEndToEnd(gGame, gData, "gamepad_e2e <game> <data dir> <artefact dir>",
                          "velmora_gamepad_e2e") {}

    void SetUp() override {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fs::remove_all(dir_ / "Replays");
        feedPath_ = dir_ / "pad-feed.txt";
        feed_.open(feedPath_);
        ::setenv("VELMORA_TEST_PAD", feedPath_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("VELMORA_TEST_PAD");
        ProgramEndToEnd::TearDown();
    }

    void send(const std::string& line, std::chrono::milliseconds after = 300ms) {
        feed_ << line << '\n' << std::flush;
        std::this_thread::sleep_for(after);
    }
    void press(const std::string& button) {
        send("button " + button + " 1");
        send("button " + button + " 0");
    }
    Shot shoot(const std::string& window, const std::string& name) {
        Shot shot =
            testsupport::shootWindow(window, (fs::path(gArtefactDir) / name).string(), dir_, 800, 600);
        EXPECT_TRUE(shot.complete) << name;
        return shot;
    }

    fs::path feedPath_;
    std::ofstream feed_;
};

TEST_F(GamepadEndToEnd, TitleSkirmishBattleWalkAimFireAndPauseWithTheControllerAlone) {
    testsupport::ChildProcess game(gGame, dir_, fs::path(gArtefactDir) / "gamepad-game.stderr.txt");
    const std::string window = game.waitForWindow("--name '^Velmora$'");
    ASSERT_FALSE(window.empty()) << game.errorOutput();
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(1s);
        if (shoot(window, "gamepad-title.png").count(200, 50, 600, 150, yellowText) > 200)
            break;
    }
    std::this_thread::sleep_for(1s);

    // A points at the first item, A chooses it (Skirmish); on the skirmish panel down the left
    // column to Back, right to Start.
    press("a");
    const Shot title = shoot(window, "gamepad-title.png");
    press("a");
    press("a");
    for (int i = 0; i < 4; ++i)
        press("dpdown");
    press("dpright");
    const Shot skirmish = shoot(window, "gamepad-skirmish.png");
    // The skirmish panel is up: its values are drawn right of where the title panel ends.
    const auto itemText = [](const unsigned char* p) { return p[0] > 180 && p[1] > 180 && p[2] < 60; };
    EXPECT_GT(skirmish.count(480, 240, 545, 330, itemText), 10);
    EXPECT_EQ(title.count(480, 240, 545, 330, itemText), 0);
    press("a");
    ASSERT_TRUE(game.running()) << game.errorOutput();

    // The first wave lands (the player's soldier is down after some 15 s on a busy machine); then
    // walk right, aim with the right stick, three pulls of the trigger.
    std::this_thread::sleep_for(22s);
    send("axis leftx 1", 1200ms);
    send("axis leftx 0");
    send("axis rightx -1", 500ms);
    send("axis righty -0.6", 400ms);
    send("axis rightx 0", 0ms);
    send("axis righty 0");
    for (int i = 0; i < 3; ++i) {
        send("axis righttrigger 1", 300ms);
        send("axis righttrigger 0", 800ms);
    }
    shoot(window, "gamepad-battle.png");
    press("start");
    std::this_thread::sleep_for(1s);
    shoot(window, "gamepad-paused.png");
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitForExit(), 0) << game.errorOutput();
    EXPECT_EQ(game.errorOutput().find("test pad: cannot"), std::string::npos) << game.errorOutput();

    const fs::path recorded = testsupport::newestReplay(dir_ / "Replays");
    ASSERT_FALSE(recorded.empty()) << "no battle was started: " << game.errorOutput();
    replay::Replay r;
    ASSERT_EQ(replay::readReplay(recorded.string(), VELMORA_VERSION, r).status, replay::ReadStatus::Ok);
    using replay::FrameInput;
    EXPECT_EQ(
        testsupport::runsOf(r.frames, [](const FrameInput& f) { return (f.keys & replay::kKeyRight) != 0; }),
        1);
    EXPECT_EQ(testsupport::runsOf(
                  r.frames, [](const FrameInput& f) { return (f.buttons & replay::kLeftClicked) != 0; }),
              3);
    EXPECT_GE(
        testsupport::runsOf(r.frames, [](const FrameInput& f) { return (f.flags & replay::kPaused) != 0; }),
        1);
    // The right stick moved the aim point left and up (with a soldier the cursor itself moves;
    // while one is still on his way the view does, by the same movement).
    float left = 0.0f, up = 0.0f;
    for (const FrameInput& f : r.frames) {
        left += std::min(f.moveX, 0.0f);
        up += std::min(f.moveY, 0.0f);
    }
    EXPECT_LT(left, -100.0f);
    EXPECT_LT(up, -20.0f);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc >= 4) {
        gGame = fs::absolute(argv[1]).string();
        gData = fs::absolute(argv[2]).string();
        gArtefactDir = fs::absolute(argv[3]).string();
    }
    // A display of its own: other tests may be typing and clicking on the shared one.
    testsupport::PrivateDisplay display;
    return RUN_ALL_TESTS();
}
