// The network protocol spoken by an attacker, against the real programs on this machine: the
// server (a child process on a free loopback port) and a game joining with --join (a child process
// on a virtual X server of its own, the test being its hostile host). The attacker speaks through
// the real encoder and through a raw ENet peer sending hand-made bytes. One table holds every case;
// after each the victim must still run, its resident memory must stay within its bound, and, for
// the server, a fresh player from another loopback address must still get in. Beside the attacks
// on a battle a legitimate player fights with the game's own battle; the server compares his
// digests with its own, so his session ending would mean his battle parted.
// Arguments: the server, the game (or "-" when there is none), the data folder, the game's version,
// a folder for the artefacts (the game's screenshots).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "HostileRig.h"
#include "platform/SafeFile.h"
#include "support/FlatField.h"
#include "support/XSession.h"
#include "world/BattlefieldFile.h"

namespace {

using namespace hostile;

std::string gServer, gGame, gData, gVersion, gArtefacts;

// How much a victim's resident memory may grow over one case (the table gives each case its
// bound): a battle's start takes a few MiB; a flood that the victim kept would pass the bound
// within the case (60,000 lines kept in the lobby take about 25 MiB with the sanitizers).
constexpr long kKiBPerMiB = 1024;

bool sanitizerReport(const std::string& err) {
    return err.find("AddressSanitizer") != std::string::npos ||
           err.find("runtime error") != std::string::npos || err.find("LeakSanitizer") != std::string::npos;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The test's scratch folder: the battlefield the server hosts and the game is sent, the game's
// data tree, the programs' logs.
const fs::path& scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("net_hostile_" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

const std::string& fieldPath() {
    static const std::string path = [] {
        const std::string p = (scratch() / "Outpost.bfd").string();
        world::BattlefieldSettings settings;
        settings.alliedFlags = 1;
        settings.axisFlags = 1;
        return testsupport::writeFlatField(p, 2400, 100, 300, settings) ? p : std::string();
    }();
    return path;
}

std::string fieldBytes() {
    std::string bytes;
    platform::readRegularFile(fieldPath(), replay::kMaxBattlefieldBytes, bytes);
    return bytes;
}

// ---- The server ----

// One server process per number of players, kept between the cases that do not disturb each
// other; started again (and the case failed) if an attack ended it.
struct ServerRig {
    std::unique_ptr<Child> process;
    std::uint16_t port = 0;
};

ServerRig& serverFor(int players) {
    static std::map<int, ServerRig> rigs;
    ServerRig& rig = rigs[players];
    if (rig.process && rig.process->running())
        return rig;
    rig.process.reset();
    const std::string name = "server" + std::to_string(players) + "_" + std::to_string(rigs.size());
    rig.process = std::make_unique<Child>(
        gServer,
        std::vector<std::string>{fieldPath(), "--port", "0", "--players", std::to_string(players),
                                 "--replays", (scratch() / "replays").string()},
        gData, scratch(), name);
    const auto port = rig.process->waitForLine("Waiting on UDP port ", "", 60s);
    rig.port = port ? static_cast<std::uint16_t>(std::stoi(*port)) : 0;
    return rig;
}

struct Arena {
    Arena(ServerRig& r, std::size_t from) : rig(r), logFrom(from) {}
    ServerRig& rig;
    std::size_t logFrom;
    replay::SharedRandom random;
    Clock::time_point t0 = Clock::now();

    std::uint32_t now() const {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
    }
    // The server's log since the case began.
    std::string log() const {
        const std::string all = rig.process->out();
        return all.size() > logFrom ? all.substr(logFrom) : std::string();
    }
    std::unique_ptr<Fighter> join(const std::string& name, net::Side side) {
        std::string error;
        auto transport = net::Transport::connect("127.0.0.1", rig.port, error);
        if (!transport)
            return nullptr;
        auto f = std::make_unique<Fighter>();
        f->session = std::make_unique<net::PeerSession>(
            std::move(transport), net::Hello{net::kProtocolVersion, gVersion, name, side});
        return f;
    }
    // Pumps every player's lobby until all of them have seen `count` players (or `limit` passes).
    bool gather(const std::vector<Fighter*>& all, std::size_t count, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        auto done = [&] {
            return std::all_of(all.begin(), all.end(), [&](const Fighter* f) {
                return f->session->lobby() && f->session->lobby()->players.size() == count;
            });
        };
        while (!done() && Clock::now() < until)
            for (Fighter* f : all)
                f->lobbyTurn(now(), false);
        return done();
    }
    // Everyone ready, until every one has the Start (or `limit` passes).
    bool startBattle(const std::vector<Fighter*>& all, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        auto done = [&] {
            return std::all_of(all.begin(), all.end(),
                               [](const Fighter* f) { return f->session->started(); });
        };
        while (!done() && Clock::now() < until)
            for (Fighter* f : all)
                f->lobbyTurn(now(), true);
        return done();
    }
    // The legitimate player's battle from the server's Start.
    bool begin(Fighter& f) { return f.begin(fieldPath(), random, battle::Difficulty::Average); }
};

// A player of the attacker's kind in battle: keeps his link and asks for nothing.
void idleTurn(Arena& a, Fighter& f, bool requests) {
    f.session->pump(a.now(), 0);
    while (f.session->lockstep().next())
        ++f.steps;
    if (requests)
        f.session->sendInput({});
}

// The host's number on a PeerSession's own transport: the one peer it connected to.
constexpr net::PeerId kTheHost = 1;

// Steps a second the legitimate player's battle took over a phase of `length`, every player
// taking turns meanwhile.
double stepsPerSecond(Arena& a, Fighter& legit, std::chrono::milliseconds length,
                      const std::function<void()>& others) {
    const std::uint32_t before = legit.steps;
    const auto from = Clock::now();
    while (Clock::now() < from + length && legit.ended().empty()) {
        legit.fightTurn(a.now(), a.random);
        others();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    return (legit.steps - before) / seconds;
}

// 1. Requests for a step long gone, every 100 ms: they must not count as the player's answer.
void staleInputs(Arena& a) {
    auto legit = a.join("Legit", net::Side::Allied);
    auto stale = a.join("Stale", net::Side::Axis);
    ASSERT_TRUE(legit && stale);
    ASSERT_TRUE(a.startBattle({legit.get(), stale.get()}, 20s)) << a.log();
    ASSERT_TRUE(a.begin(*legit));
    // The pace with both playing by the rules.
    const double fair = stepsPerSecond(a, *legit, 5s, [&] { idleTurn(a, *stale, true); });
    // Then only step 0, ten times a second.
    auto lastStale = Clock::now();
    const double attacked = stepsPerSecond(a, *legit, 15s, [&] {
        idleTurn(a, *stale, false);
        if (Clock::now() - lastStale >= 100ms) {
            lastStale = Clock::now();
            stale->session->transport().send(kTheHost, net::kBattleChannel,
                                             net::encode(net::InputFor{0, {}}));
        }
    });
    std::printf("steps a second: %.1f fair, %.1f under stale requests\n", fair, attacked);
    ::testing::Test::RecordProperty("fair_steps_per_second", std::to_string(fair));
    ::testing::Test::RecordProperty("attacked_steps_per_second", std::to_string(attacked));
    // Against the pace of the same machine a moment before: a busy machine slows both alike.
    EXPECT_GE(attacked, 0.5 * fair) << "the battle slowed for everyone";
    EXPECT_EQ(legit->ended(), "");
    EXPECT_GE(legit->machine->digests.size(), 8u);
    const std::string log = a.log();
    // Passed to the computer, whether for keeping the battle waiting or for saying nothing useful.
    std::istringstream lines(log);
    bool passed = false;
    for (std::string line; std::getline(lines, line);)
        passed =
            passed || (line.starts_with("Stale ") && line.ends_with(" the computer takes over the soldier."));
    EXPECT_TRUE(passed) << log;
    EXPECT_TRUE(std::any_of(legit->lines.begin(), legit->lines.end(), [](const std::string& l) {
        return l.find("Stale") != std::string::npos;
    })) << "the legitimate player was not told";
}

// 2. Connections that never say Hello, one opened again the moment one is dropped.
void silentConnections(Arena& a) {
    RawClient attacker("127.0.0.1", a.rig.port, 32);
    ASSERT_TRUE(attacker.ok());
    constexpr int kAttempts = 8;
    std::size_t mostHeld = 0;
    int joins = 0, joined = 0;
    std::string refusals;
    const auto until = Clock::now() + 15s;
    auto nextJoin = Clock::now() + 2s;
    while (Clock::now() < until) {
        attacker.service(2);
        std::size_t open = 0, held = 0;
        for (const auto& c : attacker.connections()) {
            open += c->gone ? 0 : 1;
            // Held: in, not refused, for more than a moment.
            held += c->live() && !c->farewell && Clock::now() - c->connectedAt > 500ms ? 1 : 0;
        }
        mostHeld = std::max(mostHeld, held);
        for (; open < kAttempts; ++open)
            attacker.open();
        if (Clock::now() >= nextJoin) {
            // A fresh player from another address, while the silent ones wait.
            RawClient fresh("127.0.0.2", a.rig.port);
            auto* c = fresh.open();
            ++joins;
            if (fresh.serviceUntil([&] { return c->live() || c->gone; }, 3s)) {
                fresh.send(c, net::Hello{net::kProtocolVersion, gVersion, "Fresh", net::Side::Allied});
                fresh.serviceUntil([&] { return c->lobby || c->farewell || c->gone; }, 3s);
            }
            joined += c->lobby ? 1 : 0;
            if (!c->lobby)
                refusals += "[" + c->farewell.value_or(c->gone ? "dropped" : "no answer") + "] ";
            fresh.close(c);
            fresh.flush();
            nextJoin = Clock::now() + 3s;
        }
    }
    std::printf("silent connections held at once: %zu; fresh players in: %d of %d\n", mostHeld, joined,
                joins);
    EXPECT_LE(mostHeld, 2u) << "one address holds more silent connections";
    EXPECT_EQ(joined, joins) << refusals;
}

// 3. Seven players change sides within their budgets; everyone else hears of every change.
void lobbyFlood(Arena& a) {
    auto legit = a.join("Legit", net::Side::Allied);
    ASSERT_TRUE(legit);
    std::vector<std::unique_ptr<Fighter>> flippers;
    std::vector<Fighter*> all{legit.get()};
    for (int i = 1; i <= 7; ++i) {
        flippers.push_back(a.join("Flip" + std::to_string(i), net::Side::Axis));
        ASSERT_TRUE(flippers.back());
        all.push_back(flippers.back().get());
    }
    ASSERT_TRUE(a.gather(all, 8, 20s)) << a.log();
    // 50 changes a second each: within the lobby's 60.
    const auto from = Clock::now();
    int sent = 0;
    std::string endedAt;
    while (Clock::now() < from + 12s) {
        const auto due = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count() / 20);
        // One change each per turn at most: a turn that came late does not make up for it in a
        // burst beyond the budget.
        if (sent < due) {
            for (auto& f : flippers)
                f->session->setSide(sent % 2 ? net::Side::Allied : net::Side::Axis);
            ++sent;
        }
        for (Fighter* f : all)
            f->session->pump(a.now(), 0);
        if (!legit->ended().empty() && endedAt.empty())
            endedAt = std::to_string(std::chrono::duration<double>(Clock::now() - from).count()) + " s";
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(legit->ended(), "") << "after " << endedAt;
    EXPECT_TRUE(legit->connected());
    // However the host spares the others, the last side each chose reaches them.
    const net::Side last = (sent - 1) % 2 ? net::Side::Allied : net::Side::Axis;
    auto settled = [&] {
        // Players take their seats in the order they arrive: every seat but Legit's own.
        const auto& lobby = legit->session->lobby();
        return lobby && lobby->players.size() == 8 &&
               std::all_of(lobby->players.begin(), lobby->players.end(), [&](const net::LobbyPlayer& p) {
                   return p.seat == lobby->yourSeat || p.side == last;
               });
    };
    const auto until = Clock::now() + 5s;
    while (!settled() && Clock::now() < until)
        for (Fighter* f : all)
            f->session->pump(a.now(), 1);
    EXPECT_TRUE(settled()) << "the lobby did not catch up with the last changes";
}

// 4. Two players of one name; and one who renames himself to a name taken.
void sameName(Arena& a) {
    auto first = a.join("Legit", net::Side::Allied);
    ASSERT_TRUE(first);
    ASSERT_TRUE(a.gather({first.get()}, 1, 10s));
    auto second = a.join("Legit", net::Side::Axis);
    ASSERT_TRUE(second);
    ASSERT_TRUE(a.gather({first.get(), second.get()}, 2, 10s)) << a.log();
    const net::Lobby& lobby = *second->session->lobby();
    EXPECT_EQ(lobby.players[0].name, "Legit");
    EXPECT_EQ(lobby.players[1].name, "Legit (2)");
    EXPECT_EQ(lobby.yourSeat, 1);
    second->session->leave();
    second.reset();
    auto other = a.join("Other", net::Side::Axis);
    ASSERT_TRUE(a.gather({first.get(), other.get()}, 2, 10s)) << a.log();
    other->session->setName("Legit");
    const auto until = Clock::now() + 3s;
    while (Clock::now() < until) {
        first->lobbyTurn(a.now(), false);
        other->lobbyTurn(a.now(), false);
    }
    const auto& players = other->session->lobby()->players;
    ASSERT_EQ(players.size(), 2u);
    EXPECT_NE(players[0].name, players[1].name) << "two players named " << players[0].name;
    EXPECT_NE(a.log().find("Legit (2) joined (2 of 2, Axis)."), std::string::npos) << a.log();
}

// 5. A player whose digest is wrong: he alone is out of sync.
void wrongDigest(Arena& a) {
    auto legit = a.join("Legit", net::Side::Allied);
    auto liar = a.join("Liar", net::Side::Axis);
    ASSERT_TRUE(legit && liar);
    ASSERT_TRUE(a.startBattle({legit.get(), liar.get()}, 20s)) << a.log();
    ASSERT_TRUE(a.begin(*legit));
    bool lied = false;
    std::uint32_t legitAtLie = 0;
    const auto until = Clock::now() + 15s;
    while (Clock::now() < until && legit->ended().empty() &&
           !(lied && liar->ended() != "" && legit->steps >= legitAtLie + 4 * net::kDigestEvery)) {
        legit->fightTurn(a.now(), a.random);
        liar->session->pump(a.now(), 0);
        while (auto step = liar->session->lockstep().next())
            if (step->step == net::kDigestEvery - 1 && !lied) {
                liar->session->sendDigest({step->step, 0x0123456789abcdefULL});
                lied = true;
                legitAtLie = legit->steps;
            }
        liar->session->sendInput({});
    }
    ASSERT_TRUE(lied);
    EXPECT_EQ(liar->ended(), "Out of sync at 0:01");
    EXPECT_EQ(legit->ended(), "") << "the legitimate player's battle ended with the liar's";
    EXPECT_GE(legit->steps, legitAtLie + 4 * net::kDigestEvery) << "the battle did not go on";
    const std::string log = a.log();
    EXPECT_NE(log.find("Liar is out of sync at 0:01; the computer takes over the soldier.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Battle ended at 0:01: Out of sync"), std::string::npos) << log;
}

// 6. A Hello of another protocol, and Hellos whose refusal would be long.
void otherProtocol(Arena& a) {
    struct Hello {
        std::uint16_t protocol;
        std::string version;
    };
    const Hello hellos[] = {
        {3, gVersion},
        {1, gVersion},
        {net::kProtocolVersion, std::string(255, 'v')},
        {3, std::string(255, '9')},
    };
    for (const Hello& h : hellos) {
        RawClient client("127.0.0.1", a.rig.port);
        auto* c = client.open(h.protocol);
        ASSERT_TRUE(client.serviceUntil([&] { return c->live() || c->gone; }, 5s));
        ASSERT_TRUE(c->live()) << "protocol " << h.protocol << ": not even connected";
        client.send(c, net::kLobbyChannel,
                    net::encode(net::Hello{h.protocol, h.version, "Newcomer", net::Side::Allied}));
        client.serviceUntil([&] { return c->gone; }, 5s);
        const std::string said = c->farewell.value_or("");
        SCOPED_TRACE("protocol " + std::to_string(h.protocol) + ", version of " +
                     std::to_string(h.version.size()) + " bytes: " + said);
        EXPECT_TRUE(c->farewell) << "refused without a word";
        EXPECT_TRUE(c->gone);
        EXPECT_FALSE(c->lobby) << "let in";
        if (h.protocol != net::kProtocolVersion) {
            EXPECT_EQ(said, "This host speaks network protocol " + std::to_string(net::kProtocolVersion) +
                                "; this game speaks " + std::to_string(h.protocol) + ".");
        }
        EXPECT_EQ(said.find("version " + gVersion + "; this game is version " + gVersion), std::string::npos);
        client.close(c);
    }
}

// Hand-made bytes: each message cut short, counts and lengths past their bounds, kinds unknown.
std::vector<std::string> malformedPackets() {
    std::vector<std::string> out;
    const net::Message samples[] = {
        net::Hello{net::kProtocolVersion, "2.1.0", "Mallory", net::Side::Axis},
        net::SetName{"Mallory"},
        net::SetSide{net::Side::Axis},
        net::SetReady{true},
        net::InputFor{7, {1.0f, 2.0f, 1, 2, 3}},
        net::DigestAt{49, 42},
        net::Lobby{0, "X.bfd", "Graphics/default", 10, 1, 1, false, {{0, "Mallory", net::Side::Axis, false}}},
        net::BattlefieldChunk{0, "abc"},
        net::Start{replay::kBlankGeneratorState, {{0, "Mallory", net::Side::Axis, false}}},
        net::Farewell{"bye"},
        net::StepChanges{0, 1.0f, 0, 0, 1, {{}}, {}},
        net::SeatLost{0, "gone"},
        net::Ping{1, false},
    };
    for (const net::Message& m : samples) {
        const std::string whole = net::encode(m);
        if (whole.empty())
            ADD_FAILURE() << "a sample message of kind " << m.index() + 1 << " no longer encodes";
        for (std::size_t n = 0; n < whole.size(); ++n)
            out.push_back(whole.substr(0, n));
        out.push_back(whole + '\0');
    }
    for (int kind : {0, 15, 16, 127, 255})
        out.push_back(std::string(1, static_cast<char>(kind)) + std::string(20, '\x01'));
    // A name of 4 GiB, of 25 bytes, of control characters; a side and a flag out of range.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    out.push_back("\x02" + le32(0xFFFFFFFFu) + "abc");
    out.push_back("\x02" + le32(25) + std::string(25, 'n'));
    out.push_back("\x02" + le32(3) + "\x01\x02\x03");
    out.push_back(std::string("\x03\x02", 2));
    out.push_back(std::string("\x04\x07", 2));
    // Inputs with a non-finite aim and buttons out of range.
    out.push_back("\x0a" + le32(1) + le32(0x7fc00000u) + le32(0) + std::string("\x00\x00\x00", 3));
    out.push_back("\x0a" + le32(1) + le32(0) + le32(0) + std::string("\xff\x00\x00", 3));
    // A Start whose generator state points outside its table.
    std::string start = net::encode(samples[8]);
    for (std::size_t i = 0; i < 4 && start.size() > 5; ++i)
        start[1 + i] = static_cast<char>(0x50000003u >> (8 * i));
    out.push_back(start);
    // A Hello with a version text longer than its bound.
    out.push_back(std::string("\x01\x02\x00\x00", 4) + le32(100000) + std::string(300, 'v'));
    return out;
}

// 7. Malformed bytes of every kind from a greeted player and from a connection without a Hello.
void malformedBytes(Arena& a) {
    RawClient client("127.0.0.1", a.rig.port, 2);
    auto* greeted = client.open();
    auto* silent = client.open();
    ASSERT_TRUE(client.serviceUntil([&] { return greeted->live() && silent->live(); }, 5s));
    client.send(greeted, net::Hello{net::kProtocolVersion, gVersion, "Mallory", net::Side::Axis});
    ASSERT_TRUE(client.serviceUntil([&] { return greeted->lobby.has_value(); }, 5s))
        << greeted->farewell.value_or("");
    const std::vector<std::string> packets = malformedPackets();
    std::size_t sent = 0;
    for (auto* c : {greeted, silent})
        for (const std::string& p : packets)
            for (std::uint8_t channel = 0; channel < net::kChannelCount; ++channel) {
                sent += client.send(c, channel, p, channel != net::kPingChannel) ? 1 : 0;
                client.service(0);
            }
    // Well-formed messages on the wrong channels.
    const net::Message wrong[] = {net::Hello{net::kProtocolVersion, gVersion, "Twice", net::Side::Allied},
                                  net::SetReady{true}, net::InputFor{0, {}}, net::Ping{7, false}};
    for (const net::Message& m : wrong)
        for (std::uint8_t channel = 0; channel < net::kChannelCount; ++channel)
            if (channel != net::channelOf(m))
                sent += client.send(greeted, channel, net::encode(m)) ? 1 : 0;
    // A packet past ENet's limit (in fragments), and bursts far beyond every budget.
    sent += client.send(greeted, net::kLobbyChannel, std::string(64 * 1024, '\x07')) ? 1 : 0;
    const auto until = Clock::now() + 10s;
    for (int i = 0; Clock::now() < until; ++i) {
        for (int j = 0; j < 50; ++j) {
            client.send(greeted, net::SetReady{(i + j) % 2 == 0});
            client.send(greeted, net::WantBattlefield{});
            client.send(greeted, net::kBattleChannel,
                        net::encode(net::InputFor{static_cast<std::uint32_t>(i), {}}));
            client.send(greeted, net::kPingChannel,
                        net::encode(net::Ping{static_cast<std::uint32_t>(i), false}), false);
            client.send(silent, net::kLobbyChannel, std::string(1, '\x06'));
        }
        client.service(5);
    }
    std::printf("malformed: %zu hand-made packets sent; the greeted one %s, the silent one %s\n", sent,
                greeted->gone ? "was let go" : "is still in", silent->gone ? "was let go" : "is still in");
    EXPECT_GT(sent, packets.size());
    EXPECT_TRUE(silent->gone) << "a connection without a Hello stayed past its time";
}

// Requests and digests for steps far ahead, as fast as the link takes them, in battle.
void farFutureRequests(Arena& a) {
    auto legit = a.join("Legit", net::Side::Allied);
    auto pusher = a.join("Pusher", net::Side::Axis);
    ASSERT_TRUE(legit && pusher);
    ASSERT_TRUE(a.startBattle({legit.get(), pusher.get()}, 20s)) << a.log();
    ASSERT_TRUE(a.begin(*legit));
    // The pace with both playing by the rules, to compare with on this machine as it is now.
    const double fair = stepsPerSecond(a, *legit, 4s, [&] { idleTurn(a, *pusher, true); });
    std::uint32_t n = 0;
    const double pace = stepsPerSecond(a, *legit, 12s, [&] {
        idleTurn(a, *pusher, true);
        for (int i = 0; i < 20; ++i, ++n) {
            const std::uint32_t ahead = pusher->steps + 3 + n % 200;
            pusher->session->transport().send(
                kTheHost, net::kBattleChannel,
                net::encode(net::InputFor{n % 2 ? ahead : 0xFFFFFFF0u - n, {}}));
            pusher->session->transport().send(kTheHost, net::kBattleChannel,
                                              net::encode(net::DigestAt{0x7FFFFFFFu + n, n}));
        }
    });
    std::printf("far-future requests: %u sent; the battle took %.1f steps a second (%.1f before)\n", 2 * n,
                pace, fair);
    EXPECT_GE(pace, 0.5 * fair) << "the battle slowed for everyone";
    EXPECT_EQ(legit->ended(), "");
    EXPECT_GE(legit->machine->digests.size(), 8u);
}

// ---- The game, joining a hostile host ----

struct GameArena {
    GameArena(Child& g, net::Transport& h) : game(g), host(h) {}
    Child& game;
    net::Transport& host;
    net::PeerId peer = 0;
    bool left = false;
    std::vector<net::Message> got;
    std::size_t inputs = 0;
    bool readied = false;
    Clock::time_point leftAt;

    void pump(std::uint32_t waitMs = 0) {
        for (net::NetEvent e = host.poll(waitMs); e.type != net::NetEvent::Type::None; e = host.poll(0)) {
            if (e.type == net::NetEvent::Type::Connected && peer == 0) {
                peer = e.peer;
            } else if (e.type == net::NetEvent::Type::Disconnected && e.peer == peer) {
                if (!left)
                    leftAt = Clock::now();
                left = true;
            } else if (e.type == net::NetEvent::Type::Received) {
                if (auto m = net::decode(e.bytes)) {
                    inputs += std::holds_alternative<net::InputFor>(*m) ? 1 : 0;
                    if (const auto* r = std::get_if<net::SetReady>(&*m))
                        readied = readied || r->ready;
                    if (got.size() < 1000)
                        got.push_back(std::move(*m));
                }
            }
        }
    }
    template <class Done>
    bool pumpUntil(Done done, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (!done() && Clock::now() < until && game.running())
            pump(5);
        return done();
    }
    bool hello() const {
        return std::any_of(got.begin(), got.end(),
                           [](const net::Message& m) { return std::holds_alternative<net::Hello>(m); });
    }
    void send(const net::Message& m) { host.send(peer, net::channelOf(m), net::encode(m)); }
    void sendRaw(net::Channel channel, const std::string& bytes) { host.send(peer, channel, bytes); }

    static std::vector<net::LobbyPlayer> players() {
        return {{0, "Hostile", net::Side::Axis, true}, {1, "Joiner", net::Side::Allied, false}};
    }
    net::Lobby lobby(const std::string& bytes) const {
        return net::Lobby{1,
                          "Outpost.bfd",
                          "Graphics/default",
                          static_cast<std::uint32_t>(bytes.size()),
                          net::battlefieldHash(bytes),
                          1,
                          false,
                          players()};
    }
    static replay::GeneratorState generator() {
        replay::SharedRandom random;
        random.seed(20261215);
        return random.capture();
    }
    // The lobby with the game's own copy of the battlefield; true once the game is ready.
    bool readyLobby() {
        send(lobby(fieldBytes()));
        host.flush();
        return pumpUntil([&] { return readied; }, 30s);
    }
    // Ready and started: true once the game sends its requests for the battle.
    bool battle() {
        if (!readyLobby())
            return false;
        send(net::Start{generator(), players()});
        host.flush();
        return pumpUntil([&] { return inputs > 0; }, 20s);
    }
    static net::StepChanges step(std::uint32_t n) {
        return net::StepChanges{n, 1.0f, n * net::kStepMs, 0, 0, {}, {}};
    }
    // Steps at the host's pace for `length`, from `from` on; the next step's number.
    std::uint32_t steps(std::uint32_t from, std::chrono::milliseconds length) {
        const auto start = Clock::now();
        std::uint32_t n = from;
        while (Clock::now() < start + length && !left && game.running()) {
            const auto due =
                from +
                static_cast<std::uint32_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() /
                    net::kStepMs);
            for (; n < due; ++n)
                send(step(n));
            pump(5);
        }
        return n;
    }
    // Keeps the link and watches for `length`, or until the game leaves.
    void watch(std::chrono::milliseconds length) {
        pumpUntil([&] { return left; }, length);
    }
};

// `bytes` with the generator state at `at` starting with `firstWord` (little-endian, as the C
// library on this machine reads it). The encoder refuses such a state, so the bytes are made here.
std::string withGeneratorWord(std::string bytes, std::size_t at, std::uint32_t firstWord) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(firstWord >> (8 * i));
    return bytes;
}

// 8. Generator states no C library can take: 0x50000003 is kind 3 at a rear position far outside
// its table, 0x00000007 another kind.
void startWithBadGenerator(GameArena& g, std::uint32_t firstWord) {
    ASSERT_TRUE(g.readyLobby());
    const std::string start = net::encode(net::Start{GameArena::generator(), GameArena::players()});
    ASSERT_FALSE(start.empty());
    const std::string bad = withGeneratorWord(start, 1, firstWord);
    ASSERT_TRUE(net::decode(start));
    ASSERT_FALSE(net::decode(bad));
    g.sendRaw(net::kLobbyChannel, bad);
    g.host.flush();
    g.steps(0, 8s);
}
void badGeneratorPosition(GameArena& g) {
    startWithBadGenerator(g, 0x50000003u);
}
void badGeneratorType(GameArena& g) {
    startWithBadGenerator(g, 0x00000007u);
}
void badGeneratorInStepJump(GameArena& g) {
    ASSERT_TRUE(g.battle());
    std::uint32_t n = g.steps(0, 2s);
    net::StepChanges jump = GameArena::step(n++);
    jump.jumps.push_back(GameArena::generator());
    const std::string good = net::encode(jump);
    // Kind, step, elapsed, ticks, the two seat masks, no seat inputs, the jump count: 15 bytes.
    const std::string bad = withGeneratorWord(good, 16, 0x50000003u);
    ASSERT_TRUE(net::decode(good));
    ASSERT_FALSE(net::decode(bad));
    g.sendRaw(net::kBattleChannel, bad);
    g.steps(n, 8s);
}

// 9. Steps far faster than any game applies them.
void stepFlood(GameArena& g) {
    ASSERT_TRUE(g.battle());
    std::uint32_t n = 0;
    const auto until = Clock::now() + 12s;
    while (Clock::now() < until && !g.left && g.game.running()) {
        for (int i = 0; i < 2000 && n < 60000; ++i)
            g.send(GameArena::step(n++));
        g.pump(10);
    }
    std::printf("step flood: %u steps sent\n", n);
    g.watch(5s);
}
// SeatLost lines in the lobby, where no battle shows them.
void seatLostFlood(GameArena& g) {
    ASSERT_TRUE(g.readyLobby());
    const std::string line = net::encode(net::SeatLost{0, std::string(200, 'L')});
    const auto from = Clock::now();
    std::size_t sent = 0;
    while (Clock::now() < from + 15s && !g.left && g.game.running()) {
        // 4,000 a second: within what a player takes from his host.
        const auto due =
            static_cast<std::size_t>(std::chrono::duration<double>(Clock::now() - from).count() * 4000);
        for (; sent < due; ++sent)
            g.sendRaw(net::kBattleChannel, line);
        g.pump(5);
    }
    std::printf("seat-lost flood: %zu lines sent\n", sent);
    g.watch(3s);
}

// 10. A battlefield over the largest a game reads, named in the Lobby (past the decoder's bound).
void hugeBattlefield(GameArena& g) {
    std::string bytes = net::encode(g.lobby(fieldBytes()));
    const std::uint32_t size = (8u << 20) + 1;
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(2 + i)] = static_cast<char>(size >> (8 * i));
    ASSERT_FALSE(net::decode(bytes)) << "the encoder's bound moved";
    g.sendRaw(net::kLobbyChannel, bytes);
    g.host.flush();
    g.watch(12s);
}
// A battlefield whose hash never matches: the bytes keep coming.
void hashNeverMatches(GameArena& g) {
    const std::string bytes = fieldBytes();
    net::Lobby lobby = g.lobby(bytes);
    lobby.battlefieldName = "Elsewhere.bfd";
    lobby.battlefieldHash ^= 0x5a5a5a5a5a5a5a5aULL;
    g.send(lobby);
    g.host.flush();
    ASSERT_TRUE(g.pumpUntil(
        [&] {
            return std::any_of(g.got.begin(), g.got.end(), [](const net::Message& m) {
                return std::holds_alternative<net::WantBattlefield>(m);
            });
        },
        20s));
    const auto from = Clock::now();
    std::uint32_t offset = 0;
    while (Clock::now() < from + 12s && !g.left && g.game.running()) {
        for (const net::BattlefieldChunk& c : net::chunksOf(bytes)) {
            net::BattlefieldChunk moved = c;
            moved.offset = offset + c.offset;
            g.send(moved);
        }
        offset += static_cast<std::uint32_t>(bytes.size());
        g.pump(20);
    }
    g.watch(3s);
}
void stepsOutOfOrder(GameArena& g) {
    ASSERT_TRUE(g.battle());
    const std::uint32_t n = g.steps(0, 2s);
    g.send(GameArena::step(n + 1));
    g.send(GameArena::step(n + 3));
    g.send(GameArena::step(n));
    g.host.flush();
    g.watch(10s);
}
// A battlefield whose theme this game lacks: the game refuses it; the host starts anyway.
void startAfterThemeRefused(GameArena& g) {
    const fs::path themeless = scratch() / "Themeless.bfd";
    world::BattlefieldSettings settings;
    settings.themeDirectory = "Graphics/nowhere";
    ASSERT_TRUE(testsupport::writeFlatField(themeless.string(), 2400, 100, 300, settings));
    std::string bytes;
    ASSERT_EQ(platform::readRegularFile(themeless.string(), replay::kMaxBattlefieldBytes, bytes),
              platform::ReadResult::Ok);
    net::Lobby lobby = g.lobby(bytes);
    lobby.battlefieldName = "Themeless.bfd";
    g.send(lobby);
    g.host.flush();
    ASSERT_TRUE(g.pumpUntil(
        [&] {
            return std::any_of(g.got.begin(), g.got.end(), [](const net::Message& m) {
                return std::holds_alternative<net::WantBattlefield>(m);
            });
        },
        20s));
    for (const net::BattlefieldChunk& c : net::chunksOf(bytes))
        g.send(c);
    g.host.flush();
    g.watch(3s);
    EXPECT_FALSE(g.readied) << "ready for a battle whose theme it lacks";
    g.send(net::Start{GameArena::generator(), GameArena::players()});
    g.steps(0, 8s);
    EXPECT_EQ(g.inputs, 0u) << "the battle began without its theme";
}

// ---- The table ----

enum class Victim { Server, Game };

struct HostileCase {
    const char* name;
    Victim victim;
    int players;  // the server's --players
    void (*onServer)(Arena&);
    void (*onGame)(GameArena&);
    bool gameLeaves;  // the game must end its session (leave the host) within the case
    long growthMiB;   // the most the victim's resident memory may grow over the case
};

std::ostream& operator<<(std::ostream& out, const HostileCase& c) {
    return out << c.name;
}

const HostileCase kCases[] = {
    {"StaleInputsDoNotHoldTheBattle", Victim::Server, 2, staleInputs, nullptr, false, 32},
    {"SilentConnectionsLeaveRoomForPlayers", Victim::Server, 2, silentConnections, nullptr, false, 32},
    {"LobbyFloodWithinBudgetsKeepsPlayersIn", Victim::Server, 8, lobbyFlood, nullptr, false, 32},
    {"SameNameGetsANumber", Victim::Server, 2, sameName, nullptr, false, 32},
    {"WrongDigestEndsOnlyTheLiar", Victim::Server, 2, wrongDigest, nullptr, false, 32},
    {"OtherProtocolIsRefusedByName", Victim::Server, 2, otherProtocol, nullptr, false, 32},
    {"MalformedBytesChangeNothing", Victim::Server, 2, malformedBytes, nullptr, false, 32},
    {"FarFutureRequestsKeepTheirBounds", Victim::Server, 2, farFutureRequests, nullptr, false, 32},
    {"StartWithGeneratorPositionOutOfRange", Victim::Game, 0, nullptr, badGeneratorPosition, true, 32},
    {"StartWithGeneratorOfAnotherType", Victim::Game, 0, nullptr, badGeneratorType, true, 32},
    {"StepJumpWithGeneratorOutOfRange", Victim::Game, 0, nullptr, badGeneratorInStepJump, true, 32},
    {"StepFlood", Victim::Game, 0, nullptr, stepFlood, true, 32},
    {"SeatLostFloodInTheLobby", Victim::Game, 0, nullptr, seatLostFlood, true, 16},
    {"BattlefieldOverTheLargest", Victim::Game, 0, nullptr, hugeBattlefield, true, 16},
    {"BattlefieldHashNeverMatches", Victim::Game, 0, nullptr, hashNeverMatches, true, 16},
    {"StepsOutOfOrder", Victim::Game, 0, nullptr, stepsOutOfOrder, true, 32},
    {"StartAfterTheThemeWasRefused", Victim::Game, 0, nullptr, startAfterThemeRefused, true, 32},
};

// The game's data tree, shared by the game's cases (each starts with its own battlefield folder).
const fs::path& gameData() {
    static const fs::path dir = [] {
        const fs::path d = scratch() / "game";
        fs::copy(gData, d, fs::copy_options::recursive);
        std::ofstream(d / "config.cfg") << "800 600 0 0 1 1 ";
        return d;
    }();
    return dir;
}

class NetHostile : public ::testing::TestWithParam<HostileCase> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(gVersion.empty())
            << "usage: net_hostile <server> <game|-> <data folder> <version> <artefacts>";
        ASSERT_FALSE(fieldPath().empty());
        fs::current_path(gData);
    }

    void onServer(const HostileCase& c) {
        ServerRig& rig = serverFor(c.players);
        ASSERT_NE(rig.port, 0) << rig.process->out() << rig.process->err();
        Arena arena{rig, rig.process->out().size()};
        std::optional<MemoryWatch> memory(std::in_place, rig.process->pid());
        c.onServer(arena);
        // Everyone of the case is gone; a battle it began ends and the lobby opens again.
        const auto until = Clock::now() + 15s;
        auto lobbyOpen = [&] {
            const std::string log = arena.log();
            return occurrences(log, "Battle started") == occurrences(log, "for the next battle.");
        };
        while (!lobbyOpen() && Clock::now() < until && rig.process->running())
            std::this_thread::sleep_for(50ms);
        const long start = memory->startKiB(), peak = memory->peakKiB();
        memory.reset();
        std::printf("server: %ld KiB resident at the start, %ld KiB at most\n", start, peak);
        ASSERT_TRUE(rig.process->running())
            << "the server ended: exit " << rig.process->exitCode().value_or(-1) << "\n"
            << rig.process->err();
        EXPECT_LE(peak - start, c.growthMiB * kKiBPerMiB);
        EXPECT_TRUE(lobbyOpen()) << arena.log();
        EXPECT_FALSE(sanitizerReport(rig.process->err())) << rig.process->err();

        // A fresh player from another address still gets in.
        RawClient fresh("127.0.0.2", rig.port);
        auto* f = fresh.open();
        fresh.serviceUntil([&] { return f->live() || f->gone; }, 5s);
        fresh.send(f, net::Hello{net::kProtocolVersion, gVersion, "Afterwards", net::Side::Allied});
        fresh.serviceUntil([&] { return f->lobby || f->farewell || f->gone; }, 5s);
        EXPECT_TRUE(f->lobby) << "a fresh player was not let in: "
                              << f->farewell.value_or(f->gone ? "dropped" : "no answer");
        fresh.close(f);
        fresh.flush();
        std::printf("server log of the case:\n%s", arena.log().c_str());
    }

    void onGame(const HostileCase& c) {
        if (gGame.empty())
            GTEST_SKIP() << "no game to join with";
        static testsupport::PrivateDisplay display;
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        const fs::path data = gameData();
        fs::remove_all(data / "Received");
        for (const auto& entry : fs::directory_iterator(data / "Maps"))
            fs::remove(entry.path());
        fs::copy_file(fieldPath(), data / "Maps" / "Outpost.bfd");
        std::string error;
        auto host = net::Transport::listen(0, 1, "127.0.0.1", error);
        ASSERT_TRUE(host) << error;
        const std::string name = std::string("game_") + c.name;
        Child game(gGame, {"--join", "127.0.0.1:" + std::to_string(host->port()), "--name", "Joiner"}, data,
                   scratch(), name);
        GameArena arena{game, *host};
        ASSERT_TRUE(arena.pumpUntil([&] { return arena.hello(); }, 120s))
            << "no Hello from the game: " << game.err();
        // The game goes on loading after its Hello: the bound counts from where it settles.
        long now = game.residentKiB();
        for (int i = 0, steady = 0; i < 60 && steady < 2 && game.running(); ++i) {
            const long was = now;
            arena.pumpUntil([] { return false; }, 500ms);
            now = game.residentKiB();
            steady = std::abs(now - was) < 2 * kKiBPerMiB ? steady + 1 : 0;
        }
        std::optional<MemoryWatch> memory(std::in_place, game.pid());
        c.onGame(arena);
        const long start = memory->startKiB(), peak = memory->peakKiB();
        memory.reset();
        std::printf("game: %ld KiB resident at its Hello, %ld KiB at most\n", start, peak);
        const std::string shot =
            (fs::path(gArtefacts) / ("net-hostile-" + std::string(c.name) + ".png")).string();
        if (game.running())
            testsupport::screenshot(shot);
        ASSERT_TRUE(game.running()) << "the game ended: exit " << game.exitCode().value_or(-1) << "\n"
                                    << game.err();
        EXPECT_LE(peak - start, c.growthMiB * kKiBPerMiB);
        if (c.gameLeaves) {
            EXPECT_TRUE(arena.left) << "the game still waits on its hostile host";
        }
        EXPECT_EQ(game.stop(30s), 0) << game.err();
        EXPECT_FALSE(sanitizerReport(game.err())) << game.err();
        std::printf("game's errors:\n%s", game.err().c_str());
    }
};

TEST_P(NetHostile, Attack) {
    const HostileCase& c = GetParam();
    if (c.victim == Victim::Server)
        onServer(c);
    else
        onGame(c);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetHostile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc == 6) {
        gServer = argv[1];
        gGame = std::string(argv[2]) == "-" ? "" : argv[2];
        gData = argv[3];
        gVersion = argv[4];
        gArtefacts = argv[5];
    }
    if (enet_initialize() != 0)
        return 1;
    // The sanitizers keep freed memory aside (256 MiB by default), which the programs' resident
    // size would show as growth; a small quarantine lets the bounds see what is kept.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS",
             ((asan ? std::string(asan) + ":" : std::string()) + "quarantine_size_mb=4").c_str(), 1);
    // The game's sound goes nowhere.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const int result = RUN_ALL_TESTS();
    fs::current_path(fs::temp_directory_path());
    std::error_code ignored;
    fs::remove_all(scratch(), ignored);
    return result;
}
