// The lockstep's bookkeeping without a network: whose requests go into which step, seats that
// fall silent, digests compared, steps taken only in order.
#include <gtest/gtest.h>

#include <optional>

#include "net/Lockstep.h"

namespace {

using namespace net;

SeatInput aim(float x) {
    return {x, -50.0f, 0, 0, 0};
}

TEST(HostLockstep, RequestsGoIntoTheirStepLateOnesIntoTheNextAndFarOnesNowhere) {
    HostLockstep host(3, 0);
    host.receive(1, {2, aim(10)}, 0);
    host.receive(1, {4, aim(20)}, 0);
    host.receive(2, {kMaxStepsAhead + 1, aim(99)}, 0);  // too far ahead: dropped
    host.receive(7, {0, aim(5)}, 0);                    // no such seat
    host.receive(-1, {0, aim(5)}, 0);

    std::vector<float> seat1;
    for (int i = 0; i < 6; ++i) {
        if (i == 5)
            host.receive(1, {3, aim(30)}, 0);  // arrives after its step: used from the next on
        const Step s = host.nextStep(static_cast<std::uint32_t>(i * 20), {});
        EXPECT_EQ(s.step, static_cast<std::uint32_t>(i));
        EXPECT_EQ(s.elapsed, kStepElapsed);
        ASSERT_EQ(s.seats.size(), 3u);
        seat1.push_back(s.seats[1].aimX);
        EXPECT_EQ(s.seats[2], SeatInput{});
        EXPECT_EQ(s.computerSeats, 0);
    }
    EXPECT_EQ(seat1, (std::vector<float>{0, 0, 10, 10, 20, 30}));
}

TEST(HostLockstep, SilentSeatsPassToTheComputerAfterFiveSeconds) {
    HostLockstep host(3, 1000);
    host.receive(1, {0, aim(10)}, 3000);
    EXPECT_TRUE(host.stalled(1000 + kStallMs - 1).empty());
    // Seat 2 never spoke; seat 0 is the host's own and never stalls.
    EXPECT_EQ(host.stalled(1000 + kStallMs), std::vector<int>{2});
    EXPECT_EQ(host.stalled(3000 + kStallMs), std::vector<int>{1});
    EXPECT_TRUE(host.stalled(100000).empty());
    EXPECT_FALSE(host.human(1));
    EXPECT_TRUE(host.human(0));
    EXPECT_FALSE(host.passToComputer(1));
    host.receive(1, {0, aim(10)}, 3000);  // too late: the computer has him
    const Step s = host.nextStep(0, {});
    EXPECT_EQ(s.computerSeats, 0b110);
    EXPECT_EQ(s.seats[1], SeatInput{});
}

// The host's battle is the reference: the seat whose digest differs is the one out of sync,
// named once; the others' digests go on being compared.
TEST(HostLockstep, TheSeatWhoseDigestDiffersIsTheOneOutOfSync) {
    HostLockstep host(3, 0);
    for (std::uint32_t i = 0; i < 3 * kDigestEvery; ++i)
        host.nextStep(i, {});
    const std::uint32_t first = kDigestEvery - 1, second = 2 * kDigestEvery - 1;
    host.seatDigest(1, {first, 11});  // before the host's own
    host.ownDigest({first, 11});
    host.seatDigest(2, {first, 11});
    EXPECT_EQ(host.matches(), 2u);
    EXPECT_TRUE(host.parted().empty());
    host.seatDigest(1, {first + 1, 5});              // not a digest step: ignored
    host.seatDigest(1, {10 * kDigestEvery - 1, 5});  // a step not yet sent: ignored
    host.seatDigest(0, {second, 5});                 // the host's seat speaks for itself
    host.ownDigest({second, 22});
    EXPECT_TRUE(host.parted().empty());
    host.seatDigest(2, {second, 23});
    host.seatDigest(2, {first, 99});  // a second false one names him no more
    EXPECT_EQ(host.parted(), (std::vector<HostLockstep::Parted>{{2, second}}));
    EXPECT_TRUE(host.parted().empty());
    EXPECT_EQ(host.mismatches(), 2u);
    host.seatDigest(1, {second, 22});
    EXPECT_EQ(host.matches(), 3u);
    // Passed to the computer, his digests count no more.
    EXPECT_TRUE(host.passToComputer(2));
    host.seatDigest(2, {second, 1});
    EXPECT_EQ(host.mismatches(), 2u);
    EXPECT_EQ(battleClock(second), "0:02");
    EXPECT_EQ(battleClock(83 * kStepsPerSecond - 1), "1:23");
}

// A seat's digests waiting for the host's own are bounded per seat: one player's flood leaves
// room for the others' digests.
TEST(HostLockstep, OneSeatsDigestsCannotCrowdOutAnothers) {
    HostLockstep host(3, 0);
    for (std::uint32_t i = 0; i < kDigestEvery; ++i)
        host.nextStep(i, {});
    const std::uint32_t at = kDigestEvery - 1;
    for (std::size_t i = 0; i < 10 * kMaxWaitingDigests; ++i)
        host.seatDigest(1, {at, 7});
    host.seatDigest(2, {at, 7});
    host.ownDigest({at, 7});
    EXPECT_EQ(host.matches(), kMaxWaitingDigests + 1);
    EXPECT_TRUE(host.parted().empty());
}

// Requests for steps gone by change the soldier from the next step but are no sign of life.
TEST(HostLockstep, OnlyRequestsForStepsToComeKeepAPlayerAlive) {
    HostLockstep host(3, 0);
    for (std::uint32_t i = 0; i < 10; ++i)
        host.nextStep(i, {});
    for (std::uint32_t ms = 100; ms < kStallMs; ms += 100) {
        host.receive(1, {0, aim(1)}, ms);                      // long gone
        host.receive(2, {host.nextStepNumber(), aim(2)}, ms);  // the next step
    }
    EXPECT_EQ(host.stalled(kStallMs), std::vector<int>{1});
    EXPECT_TRUE(host.stalled(kStallMs + 99).empty());
}

// A step waits kStepWaitMs at most for a missing request, from the first time the host asked.
TEST(HostLockstep, AStepWaitsForAMissingRequestOnlySoLong) {
    HostLockstep host(2, 0);
    EXPECT_FALSE(host.mayStep(1000));
    EXPECT_FALSE(host.mayStep(1000 + kStepWaitMs - 1));
    EXPECT_TRUE(host.mayStep(1000 + kStepWaitMs));
    host.nextStep(0, {});
    // Every request in: at once.
    host.receive(1, {1, aim(1)}, 1200);
    EXPECT_TRUE(host.mayStep(1200));
    host.nextStep(1, {});
    EXPECT_TRUE(host.tooLate().empty());
}

// The host's wait for one player is bounded over time: waits add up within kLateWindowMs, and
// past kMostLateMs the seat passes to the computer. Seat 2 is on time throughout.
TEST(HostLockstep, APlayerLateAgainAndAgainPassesToTheComputer) {
    struct Run {
        HostLockstep host{3, 0};
        std::uint32_t now = 0;
        std::optional<std::uint32_t> passedAt;  // the step
        // One step whose seat-1 request comes `lateMs` after the host first asks (never when
        // `lateMs` reaches kStepWaitMs), the host asking every 10 ms.
        void step(std::uint32_t lateMs) {
            const std::uint32_t n = host.nextStepNumber();
            host.receive(2, {n, aim(2)}, now);
            const std::uint32_t asked = now;
            for (;; now += 10) {
                if (lateMs < kStepWaitMs && now - asked >= lateMs)
                    host.receive(1, {n, aim(1)}, now);
                if (host.mayStep(now))
                    break;
            }
            for (int seat : host.tooLate()) {
                EXPECT_EQ(seat, 1);
                EXPECT_FALSE(passedAt);
                passedAt = n;
            }
            host.nextStep(n, {});
            now += kStepMs;
        }
    };
    // 40 ms late at every step: the host asks at 0, 10, 20 and 30 ms and finds it at 40, so 30 ms
    // count per step; the seat passes at the step whose wait makes more than kMostLateMs.
    {
        Run r;
        for (int i = 0; i < 100 && !r.passedAt; ++i)
            r.step(40);
        ASSERT_TRUE(r.passedAt);
        EXPECT_EQ(*r.passedAt, kMostLateMs / 30);
        EXPECT_FALSE(r.host.human(1));
        EXPECT_TRUE(r.host.human(2));
        EXPECT_EQ(r.host.nextStep(0, {}).computerSeats, 0b010);
    }
    // A held stream (ten steps waited out, each kStepWaitMs) now and then: whether the seat
    // passes depends on how much of it falls within the window.
    const struct {
        std::uint32_t onTimeMs;  // between the held stretches
        bool passes;
    } cases[] = {
        {kLateWindowMs, false},
        {kLateWindowMs / 4, true},
        {1000, true},
    };
    for (const auto& c : cases) {
        Run r;
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 8; ++i)
                r.step(kStepWaitMs);  // never comes in time: 8 × kStepWaitMs = 800 ms
            const std::uint32_t until = r.now + c.onTimeMs;
            while (r.now < until)
                r.step(0);
        }
        EXPECT_EQ(r.passedAt.has_value(), c.passes) << c.onTimeMs;
    }
}

TEST(PeerLockstep, StepsOnlyInOrderAndOnlyForThisBattlesSeats) {
    PeerLockstep peer;
    StepChanges s{0, 1.0f, 0, 0, 0b10, {aim(7)}, {}};
    EXPECT_FALSE(peer.receive(s));  // before Start
    peer.setSeats(2);
    s.step = 1;
    EXPECT_FALSE(peer.receive(s));
    s.step = 0;
    EXPECT_TRUE(peer.receive(s));
    EXPECT_FALSE(peer.receive(s));  // a repeat
    s.step = 1;
    for (StepChanges bad : {StepChanges{1, 1.0f, 0, 0, 0b100, {aim(9)}, {}},  // a third seat
                            StepChanges{1, 1.0f, 0, 0b100, 0, {}, {}},
                            StepChanges{1, 1.0f, 0, 0, 0b11, {aim(9)}, {}}})  // an input short
        EXPECT_FALSE(peer.receive(bad));
    EXPECT_TRUE(peer.receive({1, 1.0f, 0, 0b01, 0b01, {aim(3)}, {}}));
    EXPECT_EQ(peer.queued(), 2u);
    // The refused steps left nothing behind: seat 1 keeps its requests, seat 0 has new ones.
    EXPECT_EQ(peer.next()->seats, (std::vector<SeatInput>{{}, aim(7)}));
    const std::optional<Step> second = peer.next();
    EXPECT_EQ(second->step, 1u);
    EXPECT_EQ(second->seats, (std::vector<SeatInput>{aim(3), aim(7)}));
    EXPECT_EQ(second->computerSeats, 0b01);
    EXPECT_FALSE(peer.next());
}

TEST(PeerLockstep, TheHostsStepsComeOutWholeFromTheChangesAlone) {
    // Eight seats whose requests change at different paces, two of them passed to the computer
    // on the way; every step goes through the encoder and the decoder.
    HostLockstep host(kMaxPlayers, 0);
    PeerLockstep peer;
    peer.setSeats(kMaxPlayers);
    std::size_t changedBytes = 0, everySeatBytes = 0;
    for (std::uint32_t n = 0; n < 400; ++n) {
        for (int seat = 0; seat < kMaxPlayers; ++seat) {
            SeatInput in = aim(static_cast<float>(n / static_cast<std::uint32_t>(seat * 7 + 1)));
            in.keys = static_cast<std::uint8_t>((n / 50 + static_cast<std::uint32_t>(seat)) % 3);
            host.receive(seat, {n, in}, 0);
        }
        if (n == 150)
            host.passToComputer(5);
        if (n == 151)
            host.passToComputer(3);
        const Step whole = host.nextStep(n * kStepMs, {});
        const std::string bytes = encode(host.lastChanges());
        changedBytes += bytes.size();
        everySeatBytes += encode(changesOf(whole, {})).size();  // every seat named
        const std::optional<Message> got = decode(bytes);
        ASSERT_TRUE(got && std::holds_alternative<StepChanges>(*got));
        ASSERT_TRUE(peer.receive(std::get<StepChanges>(*got))) << n;
        const std::optional<Step> rebuilt = peer.next();
        ASSERT_TRUE(rebuilt);
        ASSERT_EQ(*rebuilt, whole) << n;
    }
    // Seat 0 changes every step, the others seldom: far less than every seat every step.
    EXPECT_LT(changedBytes, everySeatBytes / 2);
}

TEST(PeerLockstep, TheDelayFollowsTheRoundTrip) {
    PeerLockstep peer;
    peer.setSeats(2);
    for (std::uint32_t n = 0; n < 2; ++n)
        ASSERT_TRUE(peer.receive({n, 1.0f, 0, 0, 0, {}, {}}));
    EXPECT_EQ(peer.inputDelay(), kMinInputDelay);
    peer.measured(1);
    EXPECT_EQ(peer.inputDelay(), kMinInputDelay);
    peer.measured(100);
    EXPECT_EQ(peer.inputDelay(), 6u);
    EXPECT_EQ(peer.inputStep(), 2u + 6u);
    peer.measured(60000);
    EXPECT_EQ(peer.inputDelay(), kMaxInputDelay);
}

}  // namespace
