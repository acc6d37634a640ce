// Two real games on the loopback address, each on a virtual X server of its own: one hosts and
// one joins through the menus (xdotool), the joining one receives the battlefield, both fight
// until one side wins and reach the same end screen, and both replays pass the battle runner's
// check. Arguments: the game binary, the battle runner, the data tree, a directory for the
// screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
using testsupport::click;
using testsupport::holdKey;
using testsupport::moveTo;
using testsupport::Shot;

std::string gGame;
std::string gRunner;
std::string gData;
std::string gArtefactDir;

bool yellowText(const unsigned char* p) {
    return p[0] > 220 && p[1] > 220 && p[2] < 60;
}

// Types a line into the game's focused field: each key held long enough for a frame to see it.
void typeText(const std::string& text) {
    for (char c : text) {
        const std::string key = c == '.' ? "period" : std::string(1, c);
        holdKey(key, 150ms, 100ms);
    }
}

// Points the test's input and screenshots at one of the two X servers.
void onDisplay(const std::string& display) {
    ::setenv("DISPLAY", display.c_str(), 1);
}

class NetEndToEnd : public testsupport::ProgramEndToEnd {
  protected:
    NetEndToEnd()
        : ProgramEndToEnd(gGame, gData, "net_e2e <game> <battlesim> <data dir> <artefact dir>",
                          "velmora_net_e2e_host") {}

    void SetUp() override {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The host has only the test's battlefield; the joining game has none of it.
        joinDir_ = testsupport::copyDataTree(gData, "velmora_net_e2e_join");
        std::ofstream(joinDir_ / "config.cfg") << "800 600 0 0 1 1 ";
        for (const fs::path& d : {dir_, joinDir_}) {
            for (const auto& entry : fs::directory_iterator(d / "Maps"))
                fs::remove(entry.path());
            fs::remove_all(d / "Replays");
        }
        world::BattlefieldSettings settings;
        ASSERT_TRUE(
            testsupport::writeFlatField((dir_ / "Maps" / "Outpost.bfd").string(), 1400, 300, 350, settings));
    }
    void TearDown() override {
        ProgramEndToEnd::TearDown();
        fs::remove_all(joinDir_);
    }

    Shot shoot(const std::string& window, const std::string& name) {
        return testsupport::shootWindow(window, (fs::path(gArtefactDir) / name).string(), dir_, 800, 600);
    }
    void waitForTitle(const std::string& window, const std::string& name) {
        for (int i = 0; i < 60; ++i) {
            std::this_thread::sleep_for(1s);
            if (shoot(window, name).count(200, 50, 600, 150, yellowText) > 200)
                break;
        }
        std::this_thread::sleep_for(1s);
    }
    static fs::path replayIn(const fs::path& dir) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(dir / "Replays", ignored))
            if (entry.path().extension() == ".vmr")
                return entry.path();
        return {};
    }
    std::string verify(const fs::path& replay) {
        return testsupport::capture("cd '" + dir_.string() + "' && '" + gRunner + "' --verify '" +
                                    replay.string() + "' 2>&1; echo exit=$?");
    }

    fs::path joinDir_;
};

// The end screen's loss lines as a mask of yellow pixels (the headline differs: one side won).
std::vector<bool> lossLines(const Shot& shot) {
    std::vector<bool> mask;
    for (int y = 142; y < 172; ++y)
        for (int x = 250; x < 550; ++x)
            mask.push_back(yellowText(shot.at(x, y)));
    return mask;
}

TEST_F(NetEndToEnd, HostedAndJoinedThroughTheMenusFoughtToTheEndAndBothReplaysVerify) {
    const std::string port = std::to_string(20000 + ::getpid() % 20000);
    const std::string hostDisplay = std::getenv("DISPLAY");
    testsupport::ChildProcess host(gGame, dir_, fs::path(gArtefactDir) / "net-host.stderr.txt");
    const std::string hostWindow = host.waitForWindow("--name '^Velmora$'");
    ASSERT_FALSE(hostWindow.empty()) << "no host window: " << host.errorOutput();
    waitForTitle(hostWindow, "net-host-title.png");

    // Host (400, 392) below Replays; on its panel Difficulty (315, 277) once for Hard, the Port
    // field (315, 337): five Backspaces, the test's port; then Host (465, 367).
    moveTo(400, 392);
    click();
    moveTo(315, 277);
    click();
    moveTo(315, 337);
    click();
    for (int i = 0; i < 5; ++i)
        holdKey("BackSpace", 150ms, 100ms);
    typeText(port);
    moveTo(465, 367);
    click();
    std::this_thread::sleep_for(1s);
    shoot(hostWindow, "net-host-form.png");
    ASSERT_TRUE(host.running()) << host.errorOutput();

    // The joining game on a display of its own.
    testsupport::PrivateDisplay second;
    const std::string joinDisplay = std::getenv("DISPLAY");
    ASSERT_NE(joinDisplay, hostDisplay);
    testsupport::ChildProcess join(gGame, joinDir_, fs::path(gArtefactDir) / "net-join.stderr.txt");
    const std::string joinWindow = join.waitForWindow("--name '^Velmora$'");
    ASSERT_FALSE(joinWindow.empty()) << "no joining window: " << join.errorOutput();
    waitForTitle(joinWindow, "net-join-title.png");
    // Join (400, 412); Address (315, 237), Port (315, 257), Name (315, 277), Side (315, 297) for
    // Axis, then Join (465, 327).
    moveTo(400, 412);
    click();
    moveTo(315, 237);
    click();
    typeText("127.0.0.1");
    moveTo(315, 257);
    click();
    for (int i = 0; i < 5; ++i)
        holdKey("BackSpace", 150ms, 100ms);
    typeText(port);
    moveTo(315, 277);
    click();
    for (int i = 0; i < 6; ++i)
        holdKey("BackSpace", 150ms, 100ms);
    typeText("bob");
    moveTo(315, 297);
    click();
    shoot(joinWindow, "net-join-form.png");
    moveTo(465, 327);
    click();
    // The battlefield comes from the host; then Ready (465, 377).
    std::this_thread::sleep_for(4s);
    moveTo(465, 377);
    click();
    std::this_thread::sleep_for(2s);
    shoot(joinWindow, "net-join-lobby.png");
    EXPECT_TRUE(fs::exists(joinDir_ / "Received")) << "no battlefield received";

    // The host's lobby lists both, ready; Start (465, 377).
    onDisplay(hostDisplay);
    const Shot lobby = shoot(hostWindow, "net-lobby.png");
    const auto label = [](const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] < 90; };
    EXPECT_GT(lobby.count(250, 220, 550, 260, label), 150) << "the lobby does not list two players";
    moveTo(465, 377);
    click();

    // The battle runs until one side has won on both screens (bounded).
    Shot hostEnd, joinEnd;
    const auto deadline = std::chrono::steady_clock::now() + 8min;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline && host.running() && join.running()) {
        std::this_thread::sleep_for(5s);
        onDisplay(hostDisplay);
        hostEnd = shoot(hostWindow, "net-host-end.png");
        onDisplay(joinDisplay);
        joinEnd = shoot(joinWindow, "net-join-end.png");
        ended = hostEnd.count(200, 60, 600, 190, yellowText) > 300 &&
                joinEnd.count(200, 60, 600, 190, yellowText) > 300;
    }
    ASSERT_TRUE(ended) << "no end screen on both games; host: " << host.errorOutput()
                       << " joining: " << join.errorOutput();
    // Whatever was still in flight has landed: both screens as they stay.
    std::this_thread::sleep_for(3s);
    onDisplay(hostDisplay);
    hostEnd = shoot(hostWindow, "net-host-end.png");
    onDisplay(joinDisplay);
    joinEnd = shoot(joinWindow, "net-join-end.png");
    const std::vector<bool> a = lossLines(hostEnd), b = lossLines(joinEnd);
    int differ = 0, lit = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        differ += a[i] != b[i];
        lit += a[i];
    }
    // The small text's edges over a moving sky light a few pixels more or less.
    EXPECT_GT(lit, 100);
    EXPECT_LT(differ, lit / 4) << "the two games' losses differ";

    // Escape back to the titles keeps both replays; then both games close.
    holdKey("Escape");
    onDisplay(hostDisplay);
    holdKey("Escape");
    std::this_thread::sleep_for(2s);
    host.signal(SIGTERM);
    join.signal(SIGTERM);
    EXPECT_EQ(host.waitForExit(), 0) << host.errorOutput();
    EXPECT_EQ(join.waitForExit(), 0) << join.errorOutput();

    // Both replays play again as recorded, and both kept the same end: who won, and the losses.
    std::vector<std::string> ends;
    for (const fs::path& dir : {dir_, joinDir_}) {
        const fs::path replay = replayIn(dir);
        ASSERT_FALSE(replay.empty()) << "no replay kept in " << dir;
        const std::string verified = verify(replay);
        EXPECT_NE(verified.find("map=Outpost.bfd seats=2"), std::string::npos) << verified;
        EXPECT_NE(verified.find("exit=0"), std::string::npos) << verified;
        const std::size_t from = verified.find("result=");
        const std::size_t to = verified.find(" seconds=");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << verified;
        ends.push_back(verified.substr(from, to - from));
        EXPECT_NE(ends.back().find("won"), std::string::npos) << verified;
    }
    EXPECT_EQ(ends[0], ends[1]);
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
