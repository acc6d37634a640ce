// A battle in the real game, played with real input (xdotool) with music and rain on and left
// through the pause menu's Exit; the replay it leaves behind passes the battle runner's check,
// shows on the Replays screen, and watched at 8x reaches the same end screen.
// Arguments: the game binary, the battle runner, the data tree, a directory for the screenshots.
#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/EndToEnd.h"
#include "support/FlatField.h"
#include "support/XSession.h"
#include "world/BattlefieldFile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::run;
using testsupport::Shot;

std::string gGame;
std::string gRunner;
std::string gData;
std::string gArtefactDir;

bool yellowText(const unsigned char* p) {
    return p[0] > 220 && p[1] > 220 && p[2] < 60;
}

using testsupport::click;
using testsupport::holdKey;
using testsupport::moveBy;
using testsupport::moveTo;

class ReplayEndToEnd : public testsupport::ProgramEndToEnd {
  protected:
    ReplayEndToEnd()
        : ProgramEndToEnd(gGame, gData, "replay_e2e <game> <battlesim> <data dir> <artefact dir>",
                          "velmora_replay_e2e") {}

    void SetUp() override {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& entry : fs::directory_iterator(dir_ / "Maps"))
            fs::remove(entry.path());
        // Only this test's battle is to be found.
        fs::remove_all(dir_ / "Replays");
        writeField((dir_ / "Maps" / "Field.bfd").string());
    }

    // 6000 px of ground in rain, a flag for each side 4800 px apart: no side can win in the
    // minute the test plays, so the battle ends where the player leaves it.
    static void writeField(const std::string& path) {
        world::BattlefieldSettings settings;
        settings.weatherType = 1;
        ASSERT_TRUE(testsupport::writeFlatField(path, 6000, 300, 600, settings));
    }

    Shot shoot(const std::string& window, const std::string& name) {
        Shot shot =
            testsupport::shootWindow(window, (fs::path(gArtefactDir) / name).string(), dir_, 800, 600);
        EXPECT_TRUE(shot.complete) << name;
        return shot;
    }
    // Waits for the title's yellow "VELMORA".
    void waitForTitle(const std::string& window) {
        for (int i = 0; i < 60; ++i) {
            std::this_thread::sleep_for(1s);
            if (shoot(window, "replay-title.png").count(200, 50, 600, 150, yellowText) > 200)
                break;
        }
        std::this_thread::sleep_for(1s);
    }
    fs::path replayFile() {
        for (const auto& entry : fs::directory_iterator(dir_ / "Replays"))
            if (entry.path().extension() == ".vmr")
                return entry.path();
        return {};
    }
};

// The end screen's texts as a mask of yellow pixels: "DEFEAT", both sides' losses, "Press ESC".
std::vector<bool> endTexts(const Shot& shot) {
    std::vector<bool> mask;
    for (int y = 60; y < 190; ++y)
        for (int x = 150; x < 650; ++x)
            mask.push_back(yellowText(shot.at(x, y)));
    return mask;
}

TEST_F(ReplayEndToEnd, PlayedVerifiedListedAndWatchedAt8x) {
    testsupport::ChildProcess game(gGame, dir_, fs::path(gArtefactDir) / "replay-game.stderr.txt");
    const std::string window = game.waitForWindow("--name '^Velmora$'");
    ASSERT_FALSE(window.empty()) << "no game window: " << game.errorOutput();
    waitForTitle(window);

    // Skirmish (400, 277); on its panel Weather (325, 317), then Start (475, 337).
    moveTo(400, 277);
    click();
    moveTo(325, 317);
    click();
    moveTo(475, 337);
    click();
    ASSERT_TRUE(game.running()) << game.errorOutput();
    // The first wave lands after some seconds; then walk, aim and fire for half a minute.
    std::this_thread::sleep_for(12s);
    for (int i = 0; i < 12; ++i) {
        holdKey("d", 400ms);
        moveBy(i % 2 ? 40 : -40, -20);
        click();
        holdKey("a", 200ms);
    }
    // Escape opens the pause menu; its Exit (400, 327) leaves the battle for the end screen.
    holdKey("Escape");
    moveTo(400, 327);
    click();
    std::this_thread::sleep_for(1s);
    const Shot played = shoot(window, "replay-played-end.png");
    ASSERT_GT(played.count(200, 60, 600, 190, yellowText), 300) << "no end screen";
    // Escape back to the title keeps the replay.
    holdKey("Escape");
    std::this_thread::sleep_for(1s);
    const fs::path file = replayFile();
    ASSERT_FALSE(file.empty()) << game.errorOutput();

    // The Replays screen lists it: the panel below the title panel.
    moveTo(400, 372);
    click();
    std::this_thread::sleep_for(1s);
    const Shot list = shoot(window, "replay-list.png");
    const auto label = [](const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] < 90; };
    EXPECT_GT(list.count(170, 200, 630, 260, label), 100) << "no row on the Replays screen";
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitForExit(), 0) << game.errorOutput();

    // The battle runner re-simulates it and every digest matches.
    const std::string verified =
        testsupport::capture("cd '" + dir_.string() + "' && '" + gRunner + "' --verify '" + file.string() +
                             "' 2>&1; echo exit=$?");
    EXPECT_NE(verified.find("replay ok: map=Field.bfd side=allied"), std::string::npos) << verified;
    EXPECT_NE(verified.find("result=abandoned"), std::string::npos) << verified;
    EXPECT_NE(verified.find("exit=0"), std::string::npos) << verified;

    // Watched at 8x it reaches the same end screen.
    testsupport::ChildProcess watcher(gGame, {"--replay", file.string()}, dir_,
                                      fs::path(gArtefactDir) / "replay-watch.stderr.txt");
    const std::string view = watcher.waitForWindow("--name '^Velmora$'");
    ASSERT_FALSE(view.empty()) << "no window: " << watcher.errorOutput();
    std::this_thread::sleep_for(2s);
    holdKey("4");
    Shot watched;
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(1s);
        watched = shoot(view, "replay-watched-end.png");
        if (watched.count(200, 60, 600, 190, yellowText) > 300)
            break;
    }
    std::this_thread::sleep_for(2s);
    watched = shoot(view, "replay-watched-end.png");
    const std::vector<bool> a = endTexts(played), b = endTexts(watched);
    int differ = 0, lit = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        differ += a[i] != b[i];
        lit += a[i];
    }
    EXPECT_GT(lit, 300);
    EXPECT_LT(differ, lit / 20) << "the watched end screen differs from the played one";
    holdKey("Escape");
    EXPECT_EQ(watcher.waitForExit(), 0) << watcher.errorOutput();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc >= 5) {
        gGame = fs::absolute(argv[1]).string();
        gRunner = fs::absolute(argv[2]).string();
        gData = fs::absolute(argv[3]).string();
        gArtefactDir = fs::absolute(argv[4]).string();
    }
    testsupport::PrivateDisplay display;
    return RUN_ALL_TESTS();
}
