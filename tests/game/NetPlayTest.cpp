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
#include "platform/SafeFile.h"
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
    net::HostSession& host = *rig.game->network()->host;
    const auto playerTurn = [&] {
        pumpPeer();
        while (peer.lockstep().next())
            ++received;
        net::SeatInput in;
        in.keys = replay::kKeyLeft;
        in.aimX = 100.0f;
        in.aimY = -60.0f;
        in.buttons = rig.clock.now % 600 < 100 ? replay::kLeftHeld | replay::kLeftClicked : 0;
        peer.sendInput(in);
    };
    while (Clock::now() < deadline && rig.game->network()->stepsDone < 6000) {
        // This test's clock runs far faster than the loopback link: the player's requests are let
        // in before each frame, as a player's are on time in a real battle, so he keeps his seat.
        const auto patience = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < patience && !host.inputsReady()) {
            playerTurn();
            host.pump(static_cast<std::uint32_t>(rig.clock.now), 1);
        }
        rig.frame();
        playerTurn();
    }
    EXPECT_TRUE(host.lockstep()->human(1)) << "the player lost his seat";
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

// A host that says whatever the test tells it to, on the loopback address, for a game that
// joins it; it hears what the game sends.
struct ScriptedHost {
    std::unique_ptr<net::Transport> transport;
    net::PeerId player = 0;
    std::vector<net::Message> heard;

    ScriptedHost() {
        std::string error;
        transport = net::Transport::listen(0, 1, "127.0.0.1", error);
        EXPECT_TRUE(transport) << error;
    }
    void poll() {
        for (net::NetEvent e = transport->poll(1); e.type != net::NetEvent::Type::None;
             e = transport->poll(0)) {
            if (e.type == net::NetEvent::Type::Connected)
                player = e.peer;
            else if (e.type == net::NetEvent::Type::Received)
                if (std::optional<net::Message> m = net::decode(e.bytes))
                    heard.push_back(*m);
        }
    }
    void send(const net::Message& m) {
        ASSERT_TRUE(transport->send(player, net::channelOf(m), net::encode(m)));
        transport->flush();
    }
    template <typename T>
    const T* heardOf() const {
        for (const net::Message& m : heard)
            if (const T* t = std::get_if<T>(&m))
                return t;
        return nullptr;
    }
    // Frames of the game and polls of this end until `done`, at most thirty seconds.
    template <typename Done>
    bool until(Rig& rig, Done done) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline && !done()) {
            rig.frame();
            poll();
        }
        return done();
    }
    // The game joined (ready as soon as it can be), said Hello, and has the lobby naming its own
    // Maps/Alpha.bfd.
    std::vector<net::LobbyPlayer> lobby(Rig& rig) {
        std::string error;
        EXPECT_TRUE(rig.game->joinNetworkBattle("127.0.0.1", transport->port(), true, error)) << error;
        EXPECT_TRUE(until(rig, [&] { return heardOf<net::Hello>() != nullptr; }));
        if (!heardOf<net::Hello>())
            return {};
        std::string field;
        EXPECT_EQ(platform::readRegularFile("Maps/Alpha.bfd", replay::kMaxBattlefieldBytes, field),
                  platform::ReadResult::Ok);
        net::Lobby l;
        l.yourSeat = 1;
        l.battlefieldName = "Alpha.bfd";
        l.themeDirectory = "Graphics/test";
        l.battlefieldBytes = static_cast<std::uint32_t>(field.size());
        l.battlefieldHash = net::battlefieldHash(field);
        l.players = {{0, "Host", net::Side::Allied, true},
                     {1, heardOf<net::Hello>()->name, net::Side::Axis, false}};
        send(l);
        return l.players;
    }
};

// The game's lobby status line, if it shows this one.
bool lobbySays(Rig& rig, const std::string& line) {
    return rig.game->netScreen().mode() == shell::NetScreen::Mode::Lobby &&
           itemLabelled(rig.game->netScreen().panel, line) != nullptr;
}

// The joining game finds the battlefield in its own Maps/, but not the graphics theme it names:
// it never says it is ready, and when the host starts the battle anyway it is not started; the
// session ends with the theme's line, and Escape goes back to the title.
TEST(NetPlay, AJoiningGameWithoutTheThemeIsNotStartedByAHostThatStartsAnyway) {
    Rig rig;
    rig.start();
    rig.frame();
    ScriptedHost host;
    ASSERT_TRUE(host.transport);
    const std::vector<net::LobbyPlayer> players = host.lobby(rig);
    ASSERT_EQ(players.size(), 2u);
    const std::string theme =
        "This battle needs the graphics theme \"Graphics/test\", which this game does not have.";
    ASSERT_TRUE(host.until(rig, [&] { return lobbySays(rig, theme); }));
    EXPECT_NE(itemLabelled(rig.game->netScreen().panel, "Waiting for the battlefield"), nullptr);

    host.send(net::Start{replay::kBlankGeneratorState, players});
    ASSERT_TRUE(host.until(rig, [&] { return !rig.game->network()->peer->ended().empty(); }));
    for (int i = 0; i < 5; ++i)
        rig.frame();
    EXPECT_EQ(rig.game->network()->peer->ended(), theme);
    EXPECT_FALSE(rig.game->network()->inBattle);
    EXPECT_TRUE(lobbySays(rig, theme));
    EXPECT_EQ(host.heardOf<net::SetReady>(), nullptr);

    rig.holdKey(platform::vk::Escape, 1);
    rig.frame();
    EXPECT_EQ(rig.game->network(), nullptr);
    EXPECT_FALSE(rig.game->netScreen().shown());
    EXPECT_TRUE(rig.game->menus().title.visible);
}

// Broken hosts, each met by a joining game in the lobby or in battle: the line shows where the
// player looks, and "Leave" (the lobby) or Escape (the battle) goes back to the title.
TEST(NetPlay, AJoiningGameShowsWhatABrokenHostDidAndLeavesIt) {
    struct Case {
        const char* what;
        bool inBattle;  // the stream comes after a Start the game took
        std::vector<std::string> bytes;
        std::vector<net::Channel> channels;
        std::string line;
    };
    std::string hugeLobby;
    {
        net::Lobby l;
        l.battlefieldName = "Alpha.bfd";
        l.players = {{0, "Host", net::Side::Allied, true}};
        hugeLobby = net::encode(l);
        const std::uint32_t size = static_cast<std::uint32_t>(replay::kMaxBattlefieldBytes) + 1;
        for (std::size_t i = 0; i < 4; ++i)
            hugeLobby[2 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    const auto step = [](std::uint32_t n) {
        return net::encode(net::StepChanges{n, 1.0f, n * 20, 0, 0, {}, {}});
    };
    const std::vector<Case> cases = {
        {"a lobby naming a battlefield over 8 MiB",
         false,
         {hugeLobby},
         {net::kLobbyChannel},
         "The host's battlefield is larger than this game takes (8 MiB)."},
        {"steps out of order in battle",
         true,
         {step(0), step(2)},
         {net::kBattleChannel, net::kBattleChannel},
         "The host's steps came out of order (step 2 where 1 was due)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // The theme is there, so the game can be ready and started.
        std::filesystem::create_directories("Graphics/test");
        std::ofstream("Graphics/test/texture0.bmp") << "";
        rig.start();
        rig.frame();
        ScriptedHost host;
        ASSERT_TRUE(host.transport);
        if (c.inBattle) {
            const std::vector<net::LobbyPlayer> players = host.lobby(rig);
            ASSERT_TRUE(host.until(rig, [&] {
                const net::SetReady* ready = host.heardOf<net::SetReady>();
                return ready && ready->ready;
            }));
            host.send(net::Start{replay::kBlankGeneratorState, players});
            ASSERT_TRUE(host.until(rig, [&] { return rig.game->network()->inBattle; }));
            // A host that keeps its link but sends no step: after three seconds the player is told.
            for (int i = 0; i < 140; ++i)
                rig.frame();
            EXPECT_FALSE(rig.drewText("Waiting for the host..."));
            for (int i = 0; i < 20; ++i)
                rig.frame();
            EXPECT_TRUE(rig.drewText("Waiting for the host..."));
        } else {
            std::string error;
            ASSERT_TRUE(rig.game->joinNetworkBattle("127.0.0.1", host.transport->port(), true, error))
                << error;
            ASSERT_TRUE(host.until(rig, [&] { return host.heardOf<net::Hello>() != nullptr; }));
        }
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            ASSERT_TRUE(host.transport->send(host.player, c.channels[i], c.bytes[i]));
        if (c.inBattle) {
            ASSERT_TRUE(host.until(rig, [&] { return !rig.game->network()->stopped.empty(); }));
            EXPECT_EQ(rig.game->network()->stopped, c.line);
            rig.holdKey(platform::vk::Escape, 1);
            rig.frame();
        } else {
            ASSERT_TRUE(host.until(rig, [&] { return lobbySays(rig, c.line); }));
            rig.clickItem(rig.game->netScreen().panel, itemLabelled(rig.game->netScreen().panel, "Leave"));
        }
        EXPECT_EQ(rig.game->network(), nullptr);
        EXPECT_FALSE(rig.game->netScreen().shown());
    }
}

}  // namespace

namespace {

// A hosted battle that reaches its result at once: the losing side has no flag to stand on. On
// the host's DEFEAT or VICTORY screen Escape continues to the title, as after a skirmish, and
// the battle's replay is kept with its result; it never opens the pause menu over the result.
TEST(NetPlay, EscapeOnTheHostsResultScreenContinuesToTheTitle) {
    struct Case {
        const char* what;
        bool alliedLoses;
        bool withPlayer;  // a player joined on the Axis side
        const char* headline;
        replay::Outcome outcome;
    };
    const Case cases[] = {
        {"the host's defeat, a player joined", true, true, "DEFEAT", replay::Outcome::AxisWon},
        {"the host's victory, alone", false, false, "VICTORY", replay::Outcome::AlliedWon},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        game_test::writeBattlefield("Maps/Lost.bfd", 2000, 0, c.alliedLoses ? 0 : 1, c.alliedLoses ? 1 : 0);
        rig.game->setReplays("Replays", kVersion);
        rig.start();
        rig.frame();
        rig.game->netForm().battlefield = "Lost.bfd";
        const auto port = static_cast<std::uint16_t>(20000 + ::getpid() % 20000 + 2 + n++);
        rig.game->netForm().hostPort = std::to_string(port);
        std::string error;
        ASSERT_TRUE(rig.game->hostNetworkBattle(error)) << error;

        std::unique_ptr<net::PeerSession> peer;
        const auto playerTurn = [&] {
            if (!peer)
                return;
            peer->pump(static_cast<std::uint32_t>(rig.clock.now), 1);
            while (peer->lockstep().next()) {
            }
            peer->sendInput({});
        };
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        if (c.withPlayer) {
            peer = std::make_unique<net::PeerSession>(
                net::Transport::connect("127.0.0.1", port, error),
                net::Hello{net::kProtocolVersion, kVersion, "Ann", net::Side::Axis});
            while (Clock::now() < deadline && rig.game->network()->host->players().size() < 2) {
                rig.frame();
                playerTurn();
            }
            ASSERT_EQ(rig.game->network()->host->players().size(), 2u);
            peer->setReady(true);
            while (Clock::now() < deadline && !rig.game->network()->host->peersReady()) {
                rig.frame();
                playerTurn();
            }
        }
        ASSERT_TRUE(rig.game->startNetworkBattle());
        while (Clock::now() < deadline && rig.game->network()->stepsDone < 50) {
            rig.frame();
            playerTurn();
        }
        ASSERT_GE(rig.game->network()->stepsDone, 50u);
        ASSERT_TRUE(rig.drewText(c.headline));
        ASSERT_TRUE(rig.drewText("Press ESC to continue"));

        rig.holdKey(platform::vk::Escape, 1);
        EXPECT_FALSE(rig.game->menus().pause.visible);
        EXPECT_TRUE(rig.game->menus().title.visible);
        EXPECT_EQ(rig.game->network(), nullptr);
        rig.frame();
        EXPECT_FALSE(rig.drewText(c.headline));
        ASSERT_FALSE(rig.game->lastReplayFile().empty());
        replay::Replay record;
        ASSERT_TRUE(replay::readReplay(rig.game->lastReplayFile(), kVersion, record).ok());
        EXPECT_EQ(record.summary.outcome, c.outcome);
        // The record ends at the result: the steps run under the end screen are not in it, nor
        // in its length.
        ASSERT_FALSE(record.steps.empty());
        EXPECT_LT(record.steps.size(), 50u);
        double stepped = 0.0;
        for (const replay::SeatStep& s : record.steps)
            stepped += s.elapsed;
        EXPECT_NEAR(record.summary.battleTime, stepped, 1e-3);
    }
}

}  // namespace
