// The game as the host of a network battle, on the test platform: hosted through the title's
// "Host", joined by a player over ENet on the loopback address, stepped, recorded, and the
// recording watched again in the game to the same end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "GameRig.h"
#include "net/Session.h"
#include "replay/ReplayFile.h"

namespace {

using game_test::Rig;
using Clock = std::chrono::steady_clock;

constexpr const char* kVersion = "test-version";

render::MenuItem* itemLabelled(render::Menu& menu, const std::string& label) {
    for (const auto& item : menu.items())
        if (label == item->label)
            return item.get();
    return nullptr;
}

TEST(NetPlay, AHostedBattleIsSteppedRecordedAndWatchedAgain) {
    Rig rig;
    rig.game->setReplays("Replays", kVersion);
    rig.start();
    rig.frame();
    // The title's extras: "Host", then the host's panel, on a port of this test's own.
    rig.clickItem(rig.game->replayScreen().extras, rig.game->replayScreen().hostItem);
    ASSERT_EQ(rig.game->netScreen().mode(), shell::NetScreen::Mode::Host);
    const std::uint16_t port = static_cast<std::uint16_t>(20000 + ::getpid() % 20000 + 1);
    rig.game->netForm().hostPort = std::to_string(port);
    rig.clickItem(rig.game->netScreen().panel, itemLabelled(rig.game->netScreen().panel, "Host"));
    ASSERT_NE(rig.game->network(), nullptr);
    ASSERT_EQ(rig.game->netScreen().mode(), shell::NetScreen::Mode::Lobby);

    std::string error;
    net::PeerSession peer(net::Transport::connect("127.0.0.1", port, error),
                          net::Hello{net::kProtocolVersion, kVersion, "Ann", net::Side::Axis});
    const auto deadline = Clock::now() + std::chrono::minutes(3);
    const auto pumpPeer = [&] { peer.pump(static_cast<std::uint32_t>(rig.clock.now), 1); };
    while (Clock::now() < deadline && !(peer.lobby() && rig.game->network()->host->players().size() == 2)) {
        rig.frame();
        pumpPeer();
    }
    ASSERT_EQ(rig.game->network()->host->players().size(), 2u);
    EXPECT_EQ(peer.lobby()->battlefieldName, "Alpha.bfd");
    // The host cannot start before everyone is ready.
    EXPECT_FALSE(rig.game->startNetworkBattle());
    peer.setReady(true);
    while (Clock::now() < deadline && !rig.game->network()->host->peersReady()) {
        rig.frame();
        pumpPeer();
    }
    rig.clickItem(rig.game->netScreen().panel, itemLabelled(rig.game->netScreen().panel, "Start"));
    ASSERT_TRUE(rig.game->network()->inBattle);

    // Two minutes of battle: the player walks toward the Allied end and fires in bursts.
    std::uint32_t received = 0;
    while (Clock::now() < deadline && rig.game->network()->stepsDone < 6000) {
        rig.frame();
        pumpPeer();
        while (peer.lockstep().next())
            ++received;
        net::SeatInput in;
        in.keys = replay::kKeyLeft;
        in.aimX = 100.0f;
        in.aimY = -60.0f;
        in.buttons = rig.clock.now % 600 < 100 ? replay::kLeftHeld | replay::kLeftClicked : 0;
        peer.sendInput(in);
    }
    // One frame may take several steps: at least the two minutes, and the replay holds each.
    const std::uint32_t stepped = rig.game->network()->stepsDone;
    ASSERT_GE(stepped, 6000u);
    EXPECT_EQ(rig.game->network()->stopped, "");
    EXPECT_GT(received, 5000u);
    const int alliedLosses = rig.game->allied().losses;
    const int axisLosses = rig.game->axis().losses;

    // Back to the title: the host's replay is kept, a network battle of two seats.
    rig.game->startMenuBattle();
    EXPECT_EQ(rig.game->network(), nullptr);
    ASSERT_FALSE(rig.game->lastReplayFile().empty());
    replay::Replay record;
    ASSERT_TRUE(replay::readReplay(rig.game->lastReplayFile(), kVersion, record).ok());
    ASSERT_TRUE(record.network());
    EXPECT_EQ(record.seats.size(), 2u);
    EXPECT_EQ(record.seats[1].name, "Ann");
    EXPECT_EQ(record.viewSeat, 0);
    EXPECT_EQ(record.steps.size(), stepped);
    EXPECT_EQ(record.checkpoints.size(), stepped / 50);
    EXPECT_EQ(record.summary.alliedLosses, alliedLosses);
    EXPECT_EQ(record.summary.axisLosses, axisLosses);
    // The player steered his soldier: the steps carry his requests.
    EXPECT_TRUE(std::any_of(record.steps.begin(), record.steps.end(),
                            [](const replay::SeatStep& s) { return s.inputs[1].keys == replay::kKeyLeft; }));

    // Watched alone, it plays through every checkpoint to the same end.
    ASSERT_TRUE(rig.game->watchReplay(record, error)) << error;
    while (rig.game->advanceReplay(500, false)) {
    }
    EXPECT_EQ(rig.game->watchError(), "");
    ASSERT_TRUE(rig.game->playback()->finished());
    EXPECT_EQ(rig.game->allied().losses, alliedLosses);
    EXPECT_EQ(rig.game->axis().losses, axisLosses);

    // A replay whose steps were changed is caught at the next checkpoint.
    record.steps[100].inputs[0].buttons = replay::kLeftHeld | replay::kLeftClicked;
    record.steps[100].inputs[0].aimX = 1.0f;
    for (std::size_t i = 101; i < record.steps.size(); ++i)
        record.steps[i].inputs[1].keys = replay::kKeyRight;
    ASSERT_TRUE(rig.game->watchReplay(record, error)) << error;
    while (rig.game->advanceReplay(500, false)) {
    }
    EXPECT_NE(rig.game->watchError(), "");
}

}  // namespace
