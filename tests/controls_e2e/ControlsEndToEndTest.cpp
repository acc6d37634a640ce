// Fire rebound in configtool's Controls window, driven with xdotool as a person would (choose
// Fire in the list, "Set key 1", press F, OK), then a battle in the real game: the mouse button
// that used to fire no longer asks for a shot, and F does. What the battle read from the player
// is checked in the replay the battle leaves (every frame's requests), and on a screenshot.
// Arguments: the configtool binary, the game binary, the data tree, a directory for screenshots.
#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "configtool/ControlsWindow.h"
#include "replay/Stream.h"
#include "support/EndToEnd.h"
#include "support/FlatField.h"
#include "support/ReplayFrames.h"
#include "support/XSession.h"
#include "world/BattlefieldFile.h"

namespace {

namespace fs = std::filesystem;
namespace L = configtool::controls_layout;
using namespace std::chrono_literals;
using testsupport::run;

std::string gConfigtool;
std::string gGame;
std::string gData;
std::string gArtefactDir;

class ControlsEndToEnd : public testsupport::ProgramEndToEnd {
  protected:
    ControlsEndToEnd()
        : ProgramEndToEnd(gGame, gData, "controls_e2e <configtool> <game> <data dir> <artefact dir>",
                          "velmora_controls_e2e") {}

    void SetUp() override {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fs::remove_all(dir_ / "Replays");
        fs::remove(dir_ / "controls.cfg");
        // Flat ground with the flags far apart: nobody wins in the time the test plays.
        ASSERT_TRUE(testsupport::writeFlatField((dir_ / "Field.bfd").string(), 6000, 300, 600));
    }
    void clickAt(const std::pair<int, int>& origin, int x, int y) {
        run("xdotool mousemove " + std::to_string(origin.first + x) + " " +
            std::to_string(origin.second + y) + " click 1");
        std::this_thread::sleep_for(400ms);
    }
};

TEST_F(ControlsEndToEnd, FireReboundToAKeyFiresWithItAndNoLongerWithTheMouse) {
    {
        testsupport::ChildProcess tool(gConfigtool, {"--controls"}, dir_,
                                       fs::path(gArtefactDir) / "controls-configtool.stderr.txt");
        const std::string window = tool.waitForWindow("--onlyvisible --name '^Velmora Controls$'");
        ASSERT_FALSE(window.empty()) << tool.errorOutput();
        run("xdotool windowfocus --sync " + window);
        std::this_thread::sleep_for(500ms);
        const auto origin = testsupport::windowOrigin(window);
        const int fireRow = static_cast<int>(input::Action::Fire);
        clickAt(origin, L::kListX + 40, L::kFirstRowCentre + fireRow * L::kRowHeight);
        clickAt(origin, L::kSetKey1X + L::kButtonW / 2, L::kButtonsY + L::kButtonH / 2);
        run("xdotool key f");
        std::this_thread::sleep_for(500ms);
        run("import -window root '" + (fs::path(gArtefactDir) / "controls-window.png").string() + "'");
        clickAt(origin, L::kOkX + 45, L::kBottomY + L::kButtonH / 2);
        EXPECT_EQ(tool.waitForExit(), 0) << tool.errorOutput();
    }
    std::ifstream file(dir_ / "controls.cfg");
    const std::string text(std::istreambuf_iterator<char>(file), {});
    ASSERT_NE(text.find("\nfire = key:F pad:righttrigger\n"), std::string::npos) << text;

    testsupport::ChildProcess game(gGame, {"--battlefield", (dir_ / "Field.bfd").string()}, dir_,
                                   fs::path(gArtefactDir) / "controls-game.stderr.txt");
    const std::string window = game.waitForWindow("--name '^Velmora$'");
    ASSERT_FALSE(window.empty()) << game.errorOutput();
    // The first wave lands; then the old button, three times, and the new key once.
    std::this_thread::sleep_for(15s);
    for (int i = 0; i < 3; ++i)
        testsupport::click();
    testsupport::holdKey("f", 600ms);
    testsupport::shootWindow(window, (fs::path(gArtefactDir) / "controls-battle.png").string(), dir_, 800,
                             600);
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitForExit(), 0) << game.errorOutput();

    const fs::path recorded = testsupport::newestReplay(dir_ / "Replays");
    ASSERT_FALSE(recorded.empty()) << game.errorOutput();
    replay::Replay r;
    ASSERT_EQ(replay::readReplay(recorded.string(), VELMORA_VERSION, r).status, replay::ReadStatus::Ok);
    const auto fires = [](const replay::FrameInput& f) { return (f.buttons & replay::kLeftHeld) != 0; };
    const auto shots = [](const replay::FrameInput& f) { return (f.buttons & replay::kLeftClicked) != 0; };
    // One held request and one shot: the key's; the three clicks asked for nothing.
    EXPECT_EQ(testsupport::runsOf(r.frames, fires), 1);
    EXPECT_EQ(testsupport::runsOf(r.frames, shots), 1);
    // The soldier was there to take it: the key came after the first wave (15 s, 750 units).
    double before = 0.0;
    for (const replay::FrameInput& f : r.frames) {
        if (fires(f))
            break;
        before += f.elapsed;
    }
    EXPECT_GT(before, 600.0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc >= 5) {
        gConfigtool = fs::absolute(argv[1]).string();
        gGame = fs::absolute(argv[2]).string();
        gData = fs::absolute(argv[3]).string();
        gArtefactDir = fs::absolute(argv[4]).string();
    }
    // A display of its own: other tests may be typing and clicking on the shared one.
    testsupport::PrivateDisplay display;
    return RUN_ALL_TESTS();
}
