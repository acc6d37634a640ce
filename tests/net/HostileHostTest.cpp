// A player's session against a host that breaks the protocol: a raw ENet host on the loopback
// address sends each stream, and the player's session must end with the line that says what the
// host did, holding no more than its bounds. Every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "net/Session.h"
#include "net/Transport.h"

namespace {

using namespace net;
using Clock = std::chrono::steady_clock;

// Its size and battlefieldHash go into lobbyOf's lobbies, so tests that send other bytes, more
// bytes or a gap make the receiver fail against them.
const std::string kField(40'000, 'f');  // chunks of it reach the player in three messages

// Seat 1, Ann on the Axis side, matches the Hello the player's session sends and the yourSeat set
// by lobbyOf.
std::vector<LobbyPlayer> twoPlayers() {
    return {{0, "Host", Side::Allied, true}, {1, "Ann", Side::Axis, false}};
}

// lobbyOf(kField + "x") gives a lobby that differs only in battlefieldBytes and battlefieldHash,
// which the changed-lobby case uses.
Lobby lobbyOf(const std::string& field) {
    Lobby l;
    l.yourSeat = 1;
    l.battlefieldName = "Field.bfd";
    l.themeDirectory = "Graphics/default";
    l.battlefieldBytes = static_cast<std::uint32_t>(field.size());
    l.battlefieldHash = battlefieldHash(field);
    l.players = twoPlayers();
    return l;
}

// The third field is n * kStepMs, so step 2 carries 2 * kStepMs; the fourth and fifth fields are 0
// and both lists are empty for every n.
StepChanges stepNumber(std::uint32_t n) {
    return {n, 1.0f, n * kStepMs, 0, 0, {}, {}};
}

// A host's end of the wire that says whatever a test tells it to, and the player's session
// connected to it.
struct HostileHost {
    std::unique_ptr<Transport> host;
    std::unique_ptr<PeerSession> session;
    PeerId player = 0;
    std::vector<Message> heard;  // what the player sent
    Clock::time_point t0 = Clock::now();

    // Listens on port 0 for one peer at the loopback address and connects the player's session to
    // the port the transport reports. Waiting for the player's Hello also pumps the Connected
    // event that sets player. If listen fails, session stays null, which each test checks before
    // using it.
    HostileHost() {
        std::string error;
        host = Transport::listen(0, 1, "127.0.0.1", error);
        EXPECT_TRUE(host) << error;
        if (!host)
            return;
        session = std::make_unique<PeerSession>(Transport::connect("127.0.0.1", host->port(), error),
                                                Hello{kProtocolVersion, "2.1.0", "Ann", Side::Axis});
        EXPECT_TRUE(until([&] {
            return std::any_of(heard.begin(), heard.end(),
                               [](const Message& m) { return std::holds_alternative<Hello>(m); });
        }));
    }

    // Milliseconds since this object was built; this is the clock handed to the session on every
    // pump.
    std::uint32_t now() const {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
    }
    // The first poll passes 1 and the rest pass 0, so a pump waits at most once and then drains
    // whatever has arrived; bytes that decode to no Message never reach heard.
    void pump() {
        for (NetEvent e = host->poll(1); e.type != NetEvent::Type::None; e = host->poll(0)) {
            if (e.type == NetEvent::Type::Connected)
                player = e.peer;
            else if (e.type == NetEvent::Type::Received)
                if (std::optional<Message> m = decode(e.bytes))
                    heard.push_back(*m);
        }
        session->pump(now(), 0);
    }
    // Pumps both ends until `done`, at most ten seconds (thousands of messages on a busy machine).
    template <typename Done>
    bool until(Done done) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline && !done())
            pump();
        // done is asked once more after the loop, so a condition met by the last pump before the
        // deadline still counts.
        return done();
    }
    void sendBytes(Channel channel, const std::string& bytes) {
        // As an ASSERT inside a void function, a failed send ends only this call, not the test
        // that called it.
        ASSERT_TRUE(host->send(player, channel, bytes));
    }
    // Uses the message's own channel; the wrong-channel cases call sendBytes directly instead.
    void send(const Message& m) { sendBytes(channelOf(m), encode(m)); }
    bool ended() const { return !session->ended().empty(); }
    bool heardReady() const {
        return std::any_of(heard.begin(), heard.end(),
                           [](const Message& m) { return m == Message{SetReady{true}}; });
    }
    // The lobby as a host sends it, and the player ready in it.
    void lobbyAndReady(const Lobby& lobby = lobbyOf(kField)) {
        send(lobby);
        ASSERT_TRUE(until([&] { return session->lobby().has_value(); }));
        session->setReady(true);
        // Waiting until the host has heard SetReady{true} keeps a Start sent next from reaching a
        // player who is not yet ready.
        ASSERT_TRUE(until([&] { return heardReady(); }));
    }
    void started() {
        lobbyAndReady();
        send(Start{{}, twoPlayers()});
        ASSERT_TRUE(until([&] { return session->started().has_value(); }));
    }
};

// One broken stream: what names it for SCOPED_TRACE, stream sends it, and line is the text that
// session->ended() must hold afterwards.
struct Hostile {
    const char* what;
    std::function<void(HostileHost&)> stream;
    std::string line;
    // The bounds that must hold as it ends (nothing more by default).
    std::function<void(HostileHost&)> check = [](HostileHost&) {};
};

// Writes size little-endian over bytes 2 to 5 of an encoded lobby, where the test expects
// battlefieldBytes to sit; a size of 0x00800001 gives the bytes 01 00 80 00.
std::string lobbyWithBattlefieldSize(std::uint32_t size) {
    std::string bytes = encode(lobbyOf(kField));
    for (int i = 0; i < 4; ++i)
        bytes[2 + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(HostileHost, EveryBrokenStreamEndsThePlayersSessionWithItsLine) {
    const std::vector<Hostile> table = {
        {"bytes that are no message",
         [](HostileHost& h) { h.sendBytes(kLobbyChannel, std::string("\x06\x01", 2)); },
         "The host sent a message this game cannot read."},
        {"a lobby naming a battlefield over 8 MiB",
         [](HostileHost& h) {
             // One byte over replay::kMaxBattlefieldBytes; the check confirms the lobby is refused
             // rather than kept.
             h.sendBytes(kLobbyChannel, lobbyWithBattlefieldSize(
                                            static_cast<std::uint32_t>(replay::kMaxBattlefieldBytes) + 1));
         },
         "The host's battlefield is larger than this game takes (8 MiB).",
         [](HostileHost& h) { EXPECT_FALSE(h.session->lobby()); }},
        {"a lobby whose seat for this player is not in it",
         [](HostileHost& h) {
             std::string bytes = encode(lobbyOf(kField));
             // Byte 1 becomes seat 2, which the two-player list does not hold, so the lobby counts
             // as unreadable.
             bytes[1] = 2;
             h.sendBytes(kLobbyChannel, bytes);
         },
         "The host sent a message this game cannot read."},
        {"a lobby on the battle's channel",
         [](HostileHost& h) { h.sendBytes(kBattleChannel, encode(lobbyOf(kField))); },
         "The host sent a message on the wrong channel."},
        {"a step on the lobby's channel",
         [](HostileHost& h) { h.sendBytes(kLobbyChannel, encode(stepNumber(0))); },
         "The host sent a message on the wrong channel."},
        {"a player's message from the host",
         [](HostileHost& h) {
             // InputFor is what the player itself sends, so the host sending it ends the session.
             h.send(InputFor{0, {}});
         },
         "The host sent a message only players send."},
        {"a lobby whose battlefield changes",
         [](HostileHost& h) {
             h.send(lobbyOf(kField));
             // The second lobby differs only in its battlefield; the check shows that the first
             // lobby's size is kept.
             h.send(lobbyOf(kField + "x"));
         },
         "The host changed the battle's settings in the lobby.",
         [](HostileHost& h) { EXPECT_EQ(h.session->lobby()->battlefieldBytes, kField.size()); }},
        {"a battlefield nobody asked for",
         [](HostileHost& h) {
             h.send(lobbyOf(kField));
             // No wantBattlefield call came first, so even a chunk at offset 0 is unasked for.
             h.send(BattlefieldChunk{0, "abc"});
         },
         "The host sent a battlefield this game did not ask for."},
        {"a battlefield whose bytes never match its check",
         [](HostileHost& h) {
             h.send(lobbyOf(kField));
             ASSERT_TRUE(h.until([&] { return h.session->lobby().has_value(); }));
             h.session->wantBattlefield();
             // The bytes are all 'g' and of the lobby's size, so they arrive whole and only the
             // hash check fails; the check shows the failed receiver drops them.
             for (const BattlefieldChunk& c : chunksOf(std::string(kField.size(), 'g')))
                 h.send(c);
         },
         "The host's battlefield does not match its check.",
         [](HostileHost& h) {
             ASSERT_TRUE(h.session->receiver());
             EXPECT_TRUE(h.session->receiver()->failed());
             EXPECT_EQ(h.session->receiver()->bytes().size(), 0u);  // nothing of it is kept
         }},
        {"a battlefield whose chunks skip ahead",
         [](HostileHost& h) {
             h.send(lobbyOf(kField));
             ASSERT_TRUE(h.until([&] { return h.session->lobby().has_value(); }));
             h.session->wantBattlefield();
             h.send(BattlefieldChunk{0, kField.substr(0, 100)});
             // Bytes 100 to 199 never come, so the chunk at 200 is refused and at most the first
             // 100 bytes are held.
             h.send(BattlefieldChunk{200, kField.substr(200, 100)});
         },
         "The host's battlefield did not arrive whole.",
         [](HostileHost& h) { EXPECT_LE(h.session->receiver()->bytes().size(), 100u); }},
        {"a battlefield longer than its lobby said",
         [](HostileHost& h) {
             h.send(lobbyOf(kField));
             ASSERT_TRUE(h.until([&] { return h.session->lobby().has_value(); }));
             h.session->wantBattlefield();
             // Twice the size the lobby named; the receiver still never holds more than expected()
             // bytes.
             for (const BattlefieldChunk& c : chunksOf(kField + kField))
                 h.send(c);
         },
         "The host's battlefield did not arrive whole.",
         [](HostileHost& h) {
             EXPECT_LE(h.session->receiver()->bytes().size(), h.session->receiver()->expected());
         }},
        {"a start before any lobby",
         [](HostileHost& h) {
             h.send(Start{{}, twoPlayers()});
         },
         "The host started the battle before sending the lobby."},
        {"a start before this player was ready",
         [](HostileHost& h) {
             h.send(lobbyOf(kField));
             // No setReady call comes before this Start.
             h.send(Start{{}, twoPlayers()});
         },
         "The host started the battle before this player was ready.",
         [](HostileHost& h) { EXPECT_FALSE(h.session->started()); }},
        {"a start for a player whose game cannot show the battlefield's theme",
         [](HostileHost& h) {
             h.send(lobbyOf(kField));
             ASSERT_TRUE(h.until([&] { return h.session->lobby().has_value(); }));
             // The line passed to cannotPlay is what the session ends with once the Start comes,
             // in place of the not-ready line.
             h.session->cannotPlay(
                 "This battle needs the graphics theme \"Graphics/town\", which this game does not have.");
             h.session->setReady(true);  // refused: the host never hears it
             h.send(Start{{}, twoPlayers()});
         },
         "This battle needs the graphics theme \"Graphics/town\", which this game does not have.",
         [](HostileHost& h) {
             EXPECT_FALSE(h.session->started());
             EXPECT_FALSE(h.heardReady());
         }},
        {"a start without this player's seat",
         [](HostileHost& h) {
             h.lobbyAndReady();
             // Only the host's seat 0 is included.
             h.send(Start{{}, {twoPlayers()[0]}});
         },
         "The host started the battle without this player's seat.",
         [](HostileHost& h) { EXPECT_FALSE(h.session->started()); }},
        {"a start whose seats are not the lobby's",
         [](HostileHost& h) {
             h.lobbyAndReady();
             std::vector<LobbyPlayer> others = twoPlayers();
             // The seats and sides are the same, but seat 1 is renamed, so the Start's players
             // differ from the lobby's.
             others[1].name = "Mallory";
             h.send(Start{{}, others});
         },
         "The host started the battle with other players than its lobby.",
         [](HostileHost& h) { EXPECT_FALSE(h.session->started()); }},
        {"a second start",
         [](HostileHost& h) {
             h.started();
             h.send(Start{{}, twoPlayers()});
         },
         "The host started the battle twice."},
        {"steps out of order",
         [](HostileHost& h) {
             h.started();
             h.send(stepNumber(0));
             // Step 1 never comes, so step 0 stays queued and step 2 does not join it.
             h.send(stepNumber(2));
         },
         "The host's steps came out of order (step 2 where 1 was due).",
         [](HostileHost& h) { EXPECT_EQ(h.session->lockstep().queued(), 1u); }},
        {"a step for a seat the battle does not have",
         [](HostileHost& h) {
             h.started();
             // The fifth field, 0b100, sets bit 2, a seat past the battle's seats 0 and 1; the
             // check shows the step is not queued.
             h.send(StepChanges{0, 1.0f, 0, 0, 0b100, {SeatInput{}}, {}});
         },
         "The host's step 0 names a seat this battle does not have.",
         [](HostileHost& h) { EXPECT_EQ(h.session->lockstep().queued(), 0u); }},
        {"steps faster than the battle takes them",
         [](HostileHost& h) {
             h.started();
             // Sends kMaxQueued + 1 steps starting from 0; the last is refused and the queue stays
             // full.
             for (std::uint32_t n = 0; n <= PeerLockstep::kMaxQueued; ++n)
                 h.send(stepNumber(n));
         },
         "The host sent steps faster than this game can play them.",
         [](HostileHost& h) { EXPECT_EQ(h.session->lockstep().queued(), PeerLockstep::kMaxQueued); }},
        {"lines about lost seats in the lobby, without end",
         [](HostileHost& h) {
             h.send(lobbyOf(kField));
             // Sends kMaxEarly + 1 lines of kMaxReasonBytes each before any Start; the session
             // keeps kMaxEarly of them and delivers none, since the battle never began.
             for (std::size_t i = 0; i <= PeerSession::kMaxEarly; ++i)
                 h.send(SeatLost{1, std::string(kMaxReasonBytes, 'L')});
         },
         "The host sent too much of the battle before starting it.",
         [](HostileHost& h) {
             EXPECT_EQ(h.session->early(), PeerSession::kMaxEarly);
             EXPECT_TRUE(h.session->takeLines().empty());
         }},
        {"the same seat lost twice",
         [](HostileHost& h) {
             h.started();
             h.send(SeatLost{1, "Ann stopped answering; the computer takes over the soldier."});
             // The second SeatLost for seat 1 is refused, and only the first line is delivered.
             h.send(SeatLost{1, "Again."});
         },
         "The host passed the same seat to the computer twice.",
         [](HostileHost& h) {
             EXPECT_EQ(
                 h.session->takeLines(),
                 std::vector<std::string>{"Ann stopped answering; the computer takes over the soldier."});
         }},
        {"a lost seat the battle does not have",
         [](HostileHost& h) {
             h.started();
             // Seat 5 lies outside seats 0 and 1.
             h.send(SeatLost{5, "Nobody has left."});
         },
         "The host's line names a seat this battle does not have.",
         [](HostileHost& h) { EXPECT_TRUE(h.session->takeLines().empty()); }},
        {"a farewell without a reason", [](HostileHost& h) { h.send(Farewell{" \n\x01 "}); },
         "The host ended the session."},
        {"a farewell with bytes the game does not show",
         [](HostileHost& h) { h.send(Farewell{"Bye\n\x1b[2J now"}); }, "Bye[2J now"},
    };
    // Each case gets a fresh host and session, so no case sees another case's messages.
    for (const Hostile& c : table) {
        SCOPED_TRACE(c.what);
        HostileHost h;
        ASSERT_TRUE(h.session);
        c.stream(h);
        // A case that never ends the session fails here instead of hanging.
        ASSERT_TRUE(h.until([&] { return h.ended(); }));
        EXPECT_EQ(h.session->ended(), c.line);
        c.check(h);
        // Ended is ended: nothing the host sends later is read (if its end still takes it).
        const std::size_t queued = h.session->lockstep().queued();
        // A Start on the lobby's channel and, on the battle's channel, the step numbered queued,
        // the next one due; send's result is not checked here.
        h.host->send(h.player, kLobbyChannel, encode(Start{{}, twoPlayers()}));
        h.host->send(h.player, kBattleChannel, encode(stepNumber(static_cast<std::uint32_t>(queued))));
        // Twenty pumps give both messages time to arrive; the ended line and the queue must stay
        // unchanged.
        for (int i = 0; i < 20; ++i)
            h.pump();
        EXPECT_EQ(h.session->ended(), c.line);
        EXPECT_EQ(h.session->lockstep().queued(), queued);
    }
}

// What a host that keeps the protocol sends still works: the battle's channel keeps its own order
// apart from the lobby's, so steps and lines may come before the Start that they follow; they
// wait for it. A player far behind sends requests only for the steps still to come.
TEST(HostileHost, StepsAheadOfTheStartWaitForItAndRequestsStayFew) {
    HostileHost h;
    ASSERT_TRUE(h.session);
    h.lobbyAndReady();
    for (std::uint32_t n = 0; n < 5; ++n)
        h.send(stepNumber(n));
    h.send(SeatLost{0, "Host has left; the computer takes over the soldier."});
    // Five steps and one line are held back before the Start, six early items in all.
    ASSERT_TRUE(h.until([&] { return h.session->early() == 6; }));
    h.send(Start{{}, twoPlayers()});
    ASSERT_TRUE(h.until([&] { return h.session->started().has_value(); }));
    // The Start releases them: early drops to 0, the five steps move to the lockstep queue and the
    // line to takeLines.
    EXPECT_EQ(h.session->early(), 0u);
    EXPECT_EQ(h.session->lockstep().queued(), 5u);
    EXPECT_EQ(h.session->takeLines(),
              std::vector<std::string>{"Host has left; the computer takes over the soldier."});

    // Five hundred steps arrive before this player's game sends anything: one call sends its
    // requests for the steps from the next one to come up to the one due, not for every step.
    for (std::uint32_t n = 5; n < 500; ++n)
        h.send(stepNumber(n));
    // All 500 steps, 0 to 499, are in before any input is sent.
    ASSERT_TRUE(h.until([&] { return h.session->lockstep().received() == 500; }));
    // Cleared so that heard holds only what this sendInput causes.
    h.heard.clear();
    h.session->sendInput({});
    // Waits until the last InputFor heard is the one for inputStep(), the step the player's input
    // is for.
    ASSERT_TRUE(h.until([&] {
        return !h.heard.empty() &&
               h.heard.back() == Message{InputFor{h.session->lockstep().inputStep(), SeatInput{}}};
    }));
    // inputDelay() + 1 messages, one for each step from 500 up to inputStep(), bounded by
    // kMaxInputDelay + 1 however far behind the player was.
    EXPECT_EQ(h.heard.size(), h.session->lockstep().inputDelay() + 1);
    EXPECT_LE(h.heard.size(), kMaxInputDelay + 1);
    // They start at step 500, the first step after the 500 received.
    EXPECT_EQ(std::get<InputFor>(h.heard.front()).step, 500u);
    EXPECT_EQ(h.session->ended(), "");
}

TEST(PeerLockstep, TheQueueHoldsAMinuteOfStepsAndTakesMoreAsTheBattleGoesOn) {
    PeerLockstep peer;
    // setSeats(2) lets the lockstep take steps; the last line shows that one without seats refuses
    // step 0.
    peer.setSeats(2);
    EXPECT_EQ(PeerLockstep::kMaxQueued, 3000u);
    for (std::uint32_t n = 0; n < PeerLockstep::kMaxQueued; ++n)
        ASSERT_TRUE(peer.receive(stepNumber(n)));
    // Step 3000, one past the full queue.
    const StepChanges over = stepNumber(static_cast<std::uint32_t>(PeerLockstep::kMaxQueued));
    EXPECT_EQ(peer.refusal(over), "The host sent steps faster than this game can play them.");
    EXPECT_FALSE(peer.receive(over));
    EXPECT_EQ(peer.queued(), PeerLockstep::kMaxQueued);
    // next takes one step off the queue and makes room, so the same step is now accepted and the
    // queue is full again.
    ASSERT_TRUE(peer.next());
    EXPECT_EQ(peer.refusal(over), "");
    EXPECT_TRUE(peer.receive(over));
    EXPECT_EQ(peer.queued(), PeerLockstep::kMaxQueued);
    EXPECT_EQ(PeerLockstep().refusal(stepNumber(0)), "The host sent a step before the battle began.");
}

TEST(BattlefieldReceiver, ItHoldsNoMoreThanItsSizeAndSaysWhyItFailed) {
    const std::string field(3 * kChunkBytes + 10, 'q');
    struct Case {
        const char* what;
        std::uint32_t size;
        std::uint64_t hash;
        std::vector<BattlefieldChunk> chunks;
        std::string failure;  // "" when it completes
    };
    const std::vector<BattlefieldChunk> whole = chunksOf(field);
    std::vector<BattlefieldChunk> plusOne = whole;
    // One byte at offset field.size(), just past the end of the battlefield.
    plusOne.push_back({static_cast<std::uint32_t>(field.size()), "x"});
    const std::vector<Case> cases = {
        {"whole", static_cast<std::uint32_t>(field.size()), battlefieldHash(field), whole, ""},
        {"another file of the same size", static_cast<std::uint32_t>(field.size()), battlefieldHash("other"),
         whole, "The host's battlefield does not match its check."},
        {"a chunk more", static_cast<std::uint32_t>(field.size()), battlefieldHash(field), plusOne,
         "The host's battlefield did not arrive whole."},
        {"a chunk again",
         static_cast<std::uint32_t>(field.size()),
         battlefieldHash(field),
         {whole[0], whole[0]},
         "The host's battlefield did not arrive whole."},
        {"an empty chunk",
         10,
         battlefieldHash(field),
         {{0, ""}},
         "The host's battlefield did not arrive whole."},
        {"over the reader's limit", static_cast<std::uint32_t>(replay::kMaxBattlefieldBytes) + 1, 0, whole,
         "The host's battlefield is larger than this game takes (8 MiB)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattlefieldReceiver r(c.size, c.hash);
        for (const BattlefieldChunk& chunk : c.chunks) {
            r.add(chunk);
            // After every add, whether or not the chunk was refused, the held bytes stay within
            // expected().
            EXPECT_LE(r.bytes().size(), r.expected());
        }
        EXPECT_EQ(r.failure(), c.failure);
        // complete and failed are opposites, and failure is empty exactly when the receiver is
        // complete.
        EXPECT_EQ(r.complete(), c.failure.empty());
        EXPECT_EQ(r.failed(), !c.failure.empty());
        if (r.complete()) {
            // A complete receiver holds exactly the field's bytes.
            EXPECT_EQ(r.bytes(), field);
        }
    }
}

}  // namespace
