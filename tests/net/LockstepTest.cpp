// The lockstep's bookkeeping without a network: whose requests go into which step, seats that
// fall silent, digests compared, steps taken only in order.
#include <gtest/gtest.h>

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

TEST(HostLockstep, DigestsAreComparedWhicheverArrivesFirst) {
    HostLockstep host(3, 0);
    for (std::uint32_t i = 0; i < 3 * kDigestEvery; ++i)
        host.nextStep(i, {});
    const std::uint32_t first = kDigestEvery - 1, second = 2 * kDigestEvery - 1;
    host.seatDigest(1, {first, 11});  // before the host's own
    host.ownDigest({first, 11});
    host.seatDigest(2, {first, 11});
    EXPECT_EQ(host.matches(), 2u);
    EXPECT_FALSE(host.outOfSync());
    host.seatDigest(1, {first + 1, 5});              // not a digest step: ignored
    host.seatDigest(1, {10 * kDigestEvery - 1, 5});  // a step not yet sent: ignored
    host.seatDigest(0, {second, 5});                 // the host's seat speaks for itself
    host.ownDigest({second, 22});
    EXPECT_FALSE(host.outOfSync());
    host.seatDigest(2, {second, 23});
    ASSERT_TRUE(host.outOfSync());
    EXPECT_EQ(*host.outOfSync(), second);
    EXPECT_EQ(battleClock(second), "0:02");
    EXPECT_EQ(battleClock(83 * kStepsPerSecond - 1), "1:23");
}

TEST(PeerLockstep, StepsOnlyInOrderAndTheDelayFollowsTheRoundTrip) {
    PeerLockstep peer;
    peer.setSeats(2);
    Step s;
    s.seats.resize(2);
    s.step = 1;
    EXPECT_FALSE(peer.receive(s));
    s.step = 0;
    EXPECT_TRUE(peer.receive(s));
    EXPECT_FALSE(peer.receive(s));  // a repeat
    s.step = 1;
    s.seats.resize(3);
    EXPECT_FALSE(peer.receive(s));  // not this battle's seats
    s.seats.resize(2);
    EXPECT_TRUE(peer.receive(s));
    EXPECT_EQ(peer.queued(), 2u);
    EXPECT_EQ(peer.next()->step, 0u);
    EXPECT_EQ(peer.next()->step, 1u);
    EXPECT_FALSE(peer.next());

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
