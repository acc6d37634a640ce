// ENet on the loopback address: a host and a player connect, exchange messages on each channel,
// and part. Every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>

#include "net/Session.h"
#include "net/Transport.h"

namespace {

using namespace net;
using Clock = std::chrono::steady_clock;

// Polls both ends until `done` or two seconds pass.
template <typename Done>
bool pump(Transport& a, Transport& b, std::vector<NetEvent>& fromA, std::vector<NetEvent>& fromB, Done done) {
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < until) {
        for (NetEvent e = a.poll(1); e.type != NetEvent::Type::None; e = a.poll(0))
            fromA.push_back(std::move(e));
        for (NetEvent e = b.poll(1); e.type != NetEvent::Type::None; e = b.poll(0))
            fromB.push_back(std::move(e));
        if (done())
            return true;
    }
    return false;
}

TEST(Transport, ConnectSendOnEachChannelAndLeave) {
    std::string error;
    auto host = Transport::listen(0, 2, "127.0.0.1", error);
    ASSERT_TRUE(host) << error;
    ASSERT_NE(host->port(), 0);
    auto player = Transport::connect("127.0.0.1", host->port(), error);
    ASSERT_TRUE(player) << error;

    std::vector<NetEvent> atHost, atPlayer;
    ASSERT_TRUE(pump(*host, *player, atHost, atPlayer, [&] { return !atHost.empty() && !atPlayer.empty(); }));
    ASSERT_EQ(atHost[0].type, NetEvent::Type::Connected);
    ASSERT_EQ(atPlayer[0].type, NetEvent::Type::Connected);
    const PeerId toPlayer = atHost[0].peer, toHost = atPlayer[0].peer;
    atHost.clear();
    atPlayer.clear();

    const std::string hello = encode(Hello{kProtocolVersion, "2.1.0", "Ann", Side::Axis});
    EXPECT_TRUE(player->send(toHost, kLobbyChannel, hello));
    EXPECT_TRUE(player->send(toHost, kPingChannel, encode(Ping{5, false})));
    EXPECT_FALSE(player->send(toHost, kLobbyChannel, std::string(kMaxPacketBytes + 1, 'x')));
    EXPECT_FALSE(player->send(toHost + 100, kLobbyChannel, hello));
    // A large reliable packet arrives whole (ENet fragments it).
    const std::string chunk = encode(BattlefieldChunk{0, std::string(kChunkBytes, 'b')});
    EXPECT_TRUE(host->send(toPlayer, kLobbyChannel, chunk));
    ASSERT_TRUE(
        pump(*host, *player, atHost, atPlayer, [&] { return atHost.size() >= 2 && atPlayer.size() >= 1; }));
    EXPECT_EQ(atHost[0].type, NetEvent::Type::Received);
    EXPECT_EQ(atHost[0].bytes, hello);
    EXPECT_EQ(atHost[0].channel, kLobbyChannel);
    EXPECT_EQ(atHost[1].channel, kPingChannel);
    EXPECT_EQ(atPlayer[0].bytes, chunk);
    EXPECT_GT(host->bytesSent(), chunk.size());

    player->disconnect(toHost);
    atHost.clear();
    ASSERT_TRUE(pump(*host, *player, atHost, atPlayer,
                     [&] { return !atHost.empty() && atHost.back().type == NetEvent::Type::Disconnected; }));
    EXPECT_EQ(atHost.back().peer, toPlayer);
    EXPECT_FALSE(host->send(toPlayer, kLobbyChannel, hello));
}

TEST(Transport, ClearErrors) {
    std::string error;
    auto first = Transport::listen(0, 1, "127.0.0.1", error);
    ASSERT_TRUE(first);
    EXPECT_FALSE(Transport::listen(first->port(), 1, "127.0.0.1", error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_FALSE(Transport::listen(0, 1, "not an address", error));
}

}  // namespace

namespace {

// A player of another version is refused with a message naming both; bytes that are no message,
// or a message on the wrong channel, change nothing at the host.
TEST(Sessions, TheHostRefusesOtherVersionsAndIgnoresWhatItCannotRead) {
    std::string error;
    auto listening = Transport::listen(0, 2, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t port = listening->port();
    HostSettings settings;
    settings.gameVersion = "2.1.0";
    settings.battlefield = "0 0 0 0 0 0 4294967295 1 1 1Graphics/default";
    HostSession host(std::move(listening), settings, 0);
    PeerSession old(Transport::connect("127.0.0.1", port, error),
                    Hello{kProtocolVersion, "2.0.0", "Old", Side::Axis});
    PeerSession good(Transport::connect("127.0.0.1", port, error),
                     Hello{kProtocolVersion, "2.1.0", "Ann", Side::Axis});
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until && (old.ended().empty() || !good.lobby())) {
        host.pump(0, 1);
        old.pump(0, 0);
        good.pump(0, 0);
    }
    EXPECT_EQ(old.ended(), "This host plays version 2.1.0; this game is version 2.0.0.");
    ASSERT_TRUE(good.lobby());
    EXPECT_EQ(host.players().size(), 2u);

    // Junk and a lobby message on the battle channel: the lobby stays as it was.
    for (const std::string& junk :
         {std::string("\x02\xFF\xFF\xFF\xFF", 5), std::string(100, '\x0B'), std::string()})
        good.transport().send(1, kLobbyChannel, junk);
    good.transport().send(1, kBattleChannel, encode(SetName{"Mallory"}));
    good.setReady(true);
    const auto later = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < later && !host.peersReady()) {
        host.pump(0, 1);
        good.pump(0, 0);
    }
    EXPECT_TRUE(host.peersReady());
    EXPECT_EQ(host.players()[1].name, "Ann");
}

// A headless host that waited in its lobby longer than the stall time starts the battle with its
// players still at their soldiers: they are heard from as of the start, not the clock's zero.
TEST(Sessions, PlayersAreHeardFromAsOfTheBattlesStart) {
    std::string error;
    auto listening = Transport::listen(0, 2, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t port = listening->port();
    HostSettings settings;
    settings.gameVersion = "2.1.0";
    settings.battlefield = "0 0 0 0 0 0 4294967295 1 1 1Graphics/default";
    settings.hostPlays = false;
    constexpr std::uint32_t kLobbyMs = 60'000;
    HostSession host(std::move(listening), settings, kLobbyMs);
    PeerSession ann(Transport::connect("127.0.0.1", port, error),
                    Hello{kProtocolVersion, "2.1.0", "Ann", Side::Axis});
    const auto until = Clock::now() + std::chrono::seconds(3);
    bool asked = false;
    while (Clock::now() < until && !(host.players().size() == 1 && host.peersReady())) {
        host.pump(kLobbyMs, 1);
        ann.pump(kLobbyMs, 0);
        if (ann.lobby() && !asked) {
            ann.setReady(true);
            asked = true;
        }
    }
    ASSERT_TRUE(host.peersReady());
    host.start({});
    host.pump(kLobbyMs + 100, 1);
    EXPECT_TRUE(host.lockstep()->human(0));
    EXPECT_TRUE(host.takeLines().empty());
    host.pump(kLobbyMs + kStallMs, 1);
    EXPECT_FALSE(host.lockstep()->human(0)) << "silent since the start";
}

}  // namespace
