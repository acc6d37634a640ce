// ENet on the loopback address: a host and a player connect, exchange messages on each channel,
// and part. Every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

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

constexpr const char* kField = "0 0 0 0 0 0 4294967295 1 1 1Graphics/default";

HostSettings testSettings() {
    HostSettings settings;
    settings.gameVersion = "2.1.0";
    settings.battlefield = kField;
    return settings;
}

// Pumps the host (its clock at `hostNow`) and the players until `done` or three seconds pass.
template <typename Done>
bool pumpUntil(HostSession& host, std::uint32_t hostNow, const std::vector<PeerSession*>& peers, Done done) {
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until && !done()) {
        host.pump(hostNow, 1);
        for (PeerSession* p : peers)
            p->pump(hostNow, 0);
    }
    return done();
}

std::unique_ptr<PeerSession> joining(std::uint16_t port, const std::string& name,
                                     std::uint16_t protocol = kProtocolVersion,
                                     const std::string& version = "2.1.0", const std::string& from = "") {
    std::string error;
    auto transport = Transport::connect("127.0.0.1", port, error, from);
    EXPECT_TRUE(transport) << error;
    return std::make_unique<PeerSession>(std::move(transport), Hello{protocol, version, name, Side::Axis});
}

// A player of another protocol or version is refused with a message saying what differs (cut to
// fit a farewell when his version is long); bytes that are no message, or a message on the wrong
// channel, change nothing at the host.
TEST(Sessions, TheHostRefusesOtherVersionsAndIgnoresWhatItCannotRead) {
    std::string error;
    auto listening = Transport::listen(0, 2, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t port = listening->port();
    HostSession host(std::move(listening), testSettings(), 0);
    const std::string longVersion(250, '9');
    const std::string longRefusal =
        "This host plays version 2.1.0; this game is version " + longVersion + ".";
    const struct {
        std::uint16_t protocol;
        std::string version;
        std::string refusal;
    } cases[] = {
        {kProtocolVersion, "2.0.0", "This host plays version 2.1.0; this game is version 2.0.0."},
        {kProtocolVersion + 1, "2.1.0", "This host speaks network protocol 2; this game speaks 3."},
        {1, "2.0.0", "This host speaks network protocol 2; this game speaks 1."},
        {kProtocolVersion, longVersion, longRefusal.substr(0, kMaxReasonBytes)},
    };
    for (const auto& c : cases) {
        auto old = joining(port, "Old", c.protocol, c.version);
        EXPECT_TRUE(pumpUntil(host, 0, {old.get()}, [&] { return !old->ended().empty(); }));
        EXPECT_EQ(old->ended(), c.refusal);
    }
    auto good = joining(port, "Ann");
    ASSERT_TRUE(pumpUntil(host, 0, {good.get()}, [&] { return good->lobby().has_value(); }));
    EXPECT_EQ(host.players().size(), 2u);

    // Junk and a lobby message on the battle channel: the lobby stays as it was.
    for (const std::string& junk :
         {std::string("\x02\xFF\xFF\xFF\xFF", 5), std::string(100, '\x0B'), std::string()})
        good->transport().send(1, kLobbyChannel, junk);
    good->transport().send(1, kBattleChannel, encode(SetName{"Mallory"}));
    good->setReady(true);
    EXPECT_TRUE(pumpUntil(host, 0, {good.get()}, [&] { return host.peersReady(); }));
    EXPECT_EQ(host.players()[1].name, "Ann");
}

// No two players of a battle share a name, the host's included; a second one is numbered, and a
// name with its number still fits.
TEST(Sessions, NamesAreUniqueInABattle) {
    std::string error;
    auto listening = Transport::listen(0, kMaxPlayers - 1, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t port = listening->port();
    HostSettings settings = testSettings();
    settings.hostName = "Legit";
    HostSession host(std::move(listening), settings, 0);
    const std::string longest(kMaxNameBytes, 'L');
    const struct {
        std::string wanted;
        std::string given;
    } cases[] = {
        {"Legit", "Legit (2)"},
        {"legit", "legit (3)"},
        {"Legit (2)", "Legit (2) (2)"},
        {longest, longest},
        {longest, std::string(kMaxNameBytes - 4, 'L') + " (2)"},
        {"Ann", "Ann"},
    };
    std::vector<std::unique_ptr<PeerSession>> peers;
    std::vector<PeerSession*> all;
    for (const auto& c : cases) {
        peers.push_back(joining(port, c.wanted));
        all.push_back(peers.back().get());
        ASSERT_TRUE(pumpUntil(host, 0, all, [&] { return host.players().size() == peers.size() + 1; }));
        EXPECT_EQ(host.players().back().name, c.given);
    }
    // A new name taken by another, or his own again in other letters.
    peers.back()->setName("Legit");
    peers[0]->setName("LEGIT (2)");
    EXPECT_TRUE(pumpUntil(host, 0, all, [&] { return host.players().back().name != "Ann"; }));
    EXPECT_TRUE(pumpUntil(host, 0, all, [&] { return host.players()[1].name == "LEGIT (2)"; }));
    EXPECT_EQ(host.players().back().name, "Legit (4)");
    for (std::size_t i = 0; i < host.players().size(); ++i)
        for (std::size_t j = i + 1; j < host.players().size(); ++j)
            EXPECT_NE(host.players()[i].name, host.players()[j].name);
    // Every player sees the names as the host has them.
    EXPECT_TRUE(pumpUntil(host, 10 * HostSession::kLobbyEveryMs, all, [&] {
        return std::all_of(all.begin(), all.end(), [&](PeerSession* p) {
            return p->lobby() && p->lobby()->players == host.players();
        });
    }));
}

// Players changing sides as fast as their budgets allow: the host sends the lobby at most every
// kLobbyEveryMs of its clock, no player's game finds the host over its limit, and the last
// change reaches everyone.
TEST(Sessions, LobbyUpdatesAreCoalescedWithinWhatAPlayerTakes) {
    std::string error;
    auto listening = Transport::listen(0, kMaxPlayers - 1, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t port = listening->port();
    HostSession host(std::move(listening), testSettings(), 0);
    // A raw connection that counts the lobbies it gets.
    auto counter = Transport::connect("127.0.0.1", port, error);
    ASSERT_TRUE(counter) << error;
    std::vector<Lobby> lobbies;
    PeerId toHost = 0;
    auto pumpCounter = [&] {
        for (NetEvent e = counter->poll(0); e.type != NetEvent::Type::None; e = counter->poll(0)) {
            if (e.type == NetEvent::Type::Connected) {
                toHost = e.peer;
                counter->send(toHost, kLobbyChannel,
                              encode(Hello{kProtocolVersion, "2.1.0", "Counter", Side::Axis}));
            } else if (e.type == NetEvent::Type::Received) {
                if (const std::optional<Message> m = decode(e.bytes); m && std::holds_alternative<Lobby>(*m))
                    lobbies.push_back(std::get<Lobby>(*m));
            }
        }
    };
    std::vector<std::unique_ptr<PeerSession>> flooders;
    std::vector<PeerSession*> all;
    for (int i = 0; i < kMaxPlayers - 2; ++i) {
        flooders.push_back(joining(port, "Flood"));
        all.push_back(flooders.back().get());
    }
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until && host.connectedPeers() < kMaxPlayers - 1) {
        host.pump(0, 1);
        pumpCounter();
        for (PeerSession* p : all)
            p->pump(0, 0);
    }
    ASSERT_EQ(host.connectedPeers(), kMaxPlayers - 1);
    // Three seconds of the host's clock, 10 ms a turn: every flooder changes side every turn.
    constexpr std::uint32_t kStart = 1000, kEnd = 4000;
    lobbies.clear();
    std::size_t counted = 0;
    for (std::uint32_t now = kStart; now < kEnd; now += 10) {
        for (std::size_t i = 0; i < flooders.size(); ++i)
            flooders[i]->setSide((now / 10 + i) % 2 ? Side::Allied : Side::Axis);
        host.pump(now, 1);
        for (PeerSession* p : all)
            p->pump(now, 0);
        pumpCounter();
        if (now == kEnd - 500)
            counted = lobbies.size();
    }
    // What the host sent up to half a second before the end has arrived by then.
    EXPECT_GE(counted, 2u);
    EXPECT_LE(counted, (kEnd - kStart) / HostSession::kLobbyEveryMs + 1);
    for (PeerSession* p : all)
        EXPECT_EQ(p->ended(), "");
    // The changes stop: the last of them reaches everyone.
    EXPECT_TRUE(pumpUntil(host, kEnd + HostSession::kLobbyEveryMs, all, [&] {
        pumpCounter();
        return !lobbies.empty() && lobbies.back().players == host.players() &&
               std::all_of(all.begin(), all.end(), [&](PeerSession* p) {
                   return p->lobby() && p->lobby()->players == host.players();
               });
    }));
}

// A game's clock has run for a long while before a battle starts; its players count as heard
// from at the start, not as silent since the clock began.
TEST(Sessions, APlayerIsNotStalledByTheTimeBeforeTheBattle) {
    std::string error;
    auto listening = Transport::listen(0, 2, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t port = listening->port();
    HostSettings settings;
    settings.gameVersion = "2.1.0";
    constexpr std::uint32_t kLater = 600'000;
    HostSession host(std::move(listening), settings, kLater);
    PeerSession peer(Transport::connect("127.0.0.1", port, error),
                     Hello{kProtocolVersion, "2.1.0", "Ann", Side::Axis});
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until && !(host.players().size() == 2 && host.peersReady())) {
        host.pump(kLater + 100, 1);
        peer.pump(kLater + 100, 0);
        if (peer.lobby())
            peer.setReady(true);
    }
    ASSERT_EQ(host.players().size(), 2u);
    ASSERT_TRUE(host.peersReady());
    host.start({});
    host.pump(kLater + 200, 0);
    EXPECT_TRUE(host.takeLines().empty());
    EXPECT_TRUE(host.lockstep()->human(1));
    // Silent for longer than a player may be: now he is passed to the computer.
    host.pump(kLater + 200 + kStallMs + 1, 0);
    EXPECT_FALSE(host.lockstep()->human(1));
}

// Connections that never say Hello: at most kMaxUngreetedPerAddress wait from one address (a
// newer one takes the place of the oldest), kMaxUngreeted in all; they go after kHelloTimeoutMs
// and hold no player's slot. One address opening connections as fast as it can leaves room
// for a player from another.
TEST(Sessions, SilentConnectionsAreBoundedPerAddressAndLetGo) {
    std::string error;
    auto listening = Transport::listen(0, 2, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t port = listening->port();
    HostSession host(std::move(listening), testSettings(), 0);
    struct Silent {
        std::unique_ptr<Transport> transport;
        std::vector<NetEvent> events;
        bool saw(NetEvent::Type type) const {
            return std::any_of(events.begin(), events.end(),
                               [type](const NetEvent& e) { return e.type == type; });
        }
    };
    std::vector<Silent> silent;
    auto pumpAll = [&](std::uint32_t hostNow, auto done) {
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < until && !done()) {
            host.pump(hostNow, 1);
            for (Silent& s : silent)
                for (NetEvent e = s.transport->poll(0); e.type != NetEvent::Type::None;
                     e = s.transport->poll(0))
                    s.events.push_back(std::move(e));
        }
        return done();
    };
    auto open = [&](const char* from) {
        silent.push_back({Transport::connect("127.0.0.1", port, error, from), {}});
        EXPECT_TRUE(silent.back().transport) << error;
        return pumpAll(1000, [&] { return silent.back().saw(NetEvent::Type::Connected); });
    };
    // Two from each of two addresses fill the waiting room.
    for (const char* from : {"127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.2"})
        ASSERT_TRUE(open(from));
    // A third from the first address takes the place of its oldest.
    ASSERT_TRUE(open("127.0.0.1"));
    EXPECT_TRUE(pumpAll(1000, [&] { return silent[0].saw(NetEvent::Type::Disconnected); }));
    // One from a third address is refused with a line, and let go.
    silent.push_back({Transport::connect("127.0.0.1", port, error, "127.0.0.3"), {}});
    ASSERT_TRUE(pumpAll(1000, [&] { return silent.back().saw(NetEvent::Type::Disconnected); }));
    const auto farewell = std::find_if(silent.back().events.begin(), silent.back().events.end(),
                                       [](const NetEvent& e) { return e.type == NetEvent::Type::Received; });
    ASSERT_NE(farewell, silent.back().events.end());
    EXPECT_EQ(decode(farewell->bytes), Message{Farewell{"The host is busy; try again in a moment."}});
    silent.pop_back();
    silent.erase(silent.begin());

    // Just short of five seconds they are all still there; at five they are let go.
    pumpAll(1000 + HostSession::kHelloTimeoutMs - 1, [] { return false; });
    for (const Silent& s : silent)
        EXPECT_FALSE(s.saw(NetEvent::Type::Disconnected));
    EXPECT_TRUE(pumpAll(1000 + HostSession::kHelloTimeoutMs, [&] {
        return std::all_of(silent.begin(), silent.end(),
                           [](const Silent& s) { return s.saw(NetEvent::Type::Disconnected); });
    }));
    silent.clear();

    // One address opens as many connections as ENet takes from it and more, and stays silent:
    // a player from another address still joins, and so does one from the same address.
    for (int i = 0; i < kMaxPeersPerAddress + 2; ++i)
        silent.push_back({Transport::connect("127.0.0.1", port, error, "127.0.0.1"), {}});
    auto ann = joining(port, "Ann", kProtocolVersion, "2.1.0", "127.0.0.2");
    auto bob = joining(port, "Bob", kProtocolVersion, "2.1.0", "127.0.0.1");
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until && !(ann->lobby() && bob->lobby())) {
        host.pump(7000, 1);
        ann->pump(7000, 0);
        bob->pump(7000, 0);
        for (Silent& s : silent)
            s.transport->poll(0);
    }
    ASSERT_TRUE(ann->lobby()) << ann->ended();
    ASSERT_TRUE(bob->lobby()) << bob->ended();
    // They keep their seats past the timeout.
    host.pump(7000 + 2 * HostSession::kHelloTimeoutMs, 50);
    ann->pump(7000 + 2 * HostSession::kHelloTimeoutMs, 50);
    EXPECT_EQ(host.connectedPeers(), 2);
    EXPECT_EQ(ann->ended(), "");
}

// In battle: a player whose digest differs from the host's is the one out of sync. He gets the
// farewell and his soldier passes to the computer with a line to the others, who go on. A player
// who keeps the battle waiting passes to the computer too; one who leaves is announced so.
TEST(Sessions, AFalseDigestEndsOnlyThatPlayersBattle) {
    std::string error;
    auto listening = Transport::listen(0, 3, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t port = listening->port();
    HostSession host(std::move(listening), testSettings(), 0);
    auto ann = joining(port, "Ann");
    auto bob = joining(port, "Bob");
    auto cid = joining(port, "Cid");
    const std::vector<PeerSession*> all{ann.get(), bob.get(), cid.get()};
    ASSERT_TRUE(pumpUntil(host, 0, all, [&] {
        return std::all_of(all.begin(), all.end(), [](PeerSession* p) { return p->lobby().has_value(); });
    }));
    for (PeerSession* p : all)
        p->setReady(true);
    ASSERT_TRUE(pumpUntil(host, 0, all, [&] { return host.connectedPeers() == 3 && host.peersReady(); }));
    host.start({});
    auto seatOf = [&](const PeerSession& p) { return static_cast<int>(p.lobby()->yourSeat); };
    std::uint32_t now = 100;
    // A second of battle, every player's requests in at every step.
    for (std::uint32_t n = 0; n < kDigestEvery; ++n) {
        ASSERT_TRUE(pumpUntil(host, now, all, [&] {
            for (PeerSession* p : all)
                p->sendInput({});
            return host.mayStep(now);
        })) << n;
        host.step({}, n, {}, now);
        now += kStepMs;
    }
    const std::uint32_t at = kDigestEvery - 1;
    host.ownDigest({at, 7});
    ann->sendDigest({at, 7});
    bob->sendDigest({at, 8});
    std::vector<std::string> annSaw;
    ASSERT_TRUE(pumpUntil(host, now, all, [&] {
        for (std::string& line : ann->takeLines())
            annSaw.push_back(std::move(line));
        return !bob->ended().empty() && !annSaw.empty();
    }));
    EXPECT_EQ(annSaw,
              std::vector<std::string>{"Bob is out of sync at 0:01; the computer takes over the soldier."});
    EXPECT_EQ(bob->ended(), "Out of sync at 0:01");
    EXPECT_EQ(ann->ended(), "");
    EXPECT_EQ(host.takeLines(),
              std::vector<std::string>{"Bob is out of sync at 0:01; the computer takes over the soldier."});
    EXPECT_FALSE(host.lockstep()->human(seatOf(*bob)));
    EXPECT_TRUE(host.lockstep()->human(seatOf(*ann)));
    EXPECT_EQ(host.step({}, 0, {}, now).computerSeats, 1u << seatOf(*bob));

    // Cid sends nothing more: the host waits for him at every step (its clock going on 10 ms
    // at every ask) until he has held the battle back more than kMostLateMs. Ann has sent her
    // requests for every step the host may take meanwhile, and they are in (half a second).
    const std::uint32_t next = host.lockstep()->nextStepNumber();
    for (std::uint32_t n = next; n <= next + kMaxStepsAhead; ++n)
        ann->transport().send(1, kBattleChannel, encode(InputFor{n, {}}));
    ann->transport().flush();
    for (const auto until = Clock::now() + std::chrono::milliseconds(500); Clock::now() < until;)
        host.pump(now, 1);
    int steps = 0;
    std::vector<std::string> lines;
    while (host.lockstep()->human(seatOf(*cid)) && steps < static_cast<int>(kMaxStepsAhead)) {
        for (; !host.mayStep(now); now += 10)
            host.pump(now, 0);
        for (std::string& line : host.takeLines())
            lines.push_back(std::move(line));
        host.step({}, 0, {}, now);
        now += 10;
        ++steps;
    }
    EXPECT_EQ(lines,
              std::vector<std::string>{"Cid kept the battle waiting; the computer takes over the soldier."});
    EXPECT_TRUE(host.lockstep()->human(seatOf(*ann)));
    EXPECT_FALSE(host.lockstep()->human(seatOf(*cid)));

    // Ann leaves on purpose.
    ann->leave();
    ASSERT_TRUE(pumpUntil(host, now, {ann.get()}, [&] {
        for (std::string& line : host.takeLines())
            lines.push_back(std::move(line));
        return lines.size() >= 2;
    })) << lines.back();
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "Ann left the battle.");
}

}  // namespace
