// The seats of a battle of several players: who takes which newcomer, what steers whom.
#include <gtest/gtest.h>

#include "net/Seats.h"

namespace {

using namespace net;

TEST(Seats, NewcomersGoToTheLongestWaitingSeatOfTheirSideAndTheComputerKeepsWhatItGets) {
    battle::Army allied, axis;
    allied.keyLeft = 37, allied.keyRight = 39, allied.keyCrouch = 40, allied.keyProne = 38;
    Seats seats({{0, "A", Side::Allied, true}, {1, "B", Side::Axis, true}, {2, "C", Side::Allied, true}});
    Step step;
    step.seats.resize(3);
    step.seats[2].selectedClass = 3;

    battle::Soldier& first = allied.addSoldier(10, -50);
    EXPECT_EQ(seats.takeArrivals({&first, nullptr}, step), std::vector<int>{0});
    EXPECT_EQ(seats.soldier(0), &first);
    EXPECT_EQ(seats.soldier(2), nullptr);

    // Seat 0 loses his soldier after seat 2 has waited from the start: seat 2 goes first.
    first.dead = true;
    seats.forgetDead(100);
    battle::Soldier& second = allied.addSoldier(20, -50);
    battle::Soldier& axisMan = axis.addSoldier(900, -50);
    EXPECT_EQ(seats.takeArrivals({&second, &axisMan}, step), (std::vector<int>{1, 2}));
    EXPECT_EQ(seats.soldier(2), &second);
    EXPECT_EQ(second.soldierClass, 3);
    EXPECT_EQ(seats.soldier(0), nullptr);

    // Only the seats' own requests steer their soldiers, each by its side's keys.
    step.seats[2] = {123.0f, -40.0f, replay::kLeftHeld, replay::kKeyRight, 3};
    const auto controls = seats.controls(step, allied, axis);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[1].soldier, &second);
    EXPECT_TRUE(controls[1].mouse.leftHeld);
    EXPECT_EQ(controls[1].aimX, 123.0f);
    EXPECT_TRUE(controls[1].keyboard->isDown(39));
    EXPECT_FALSE(controls[1].keyboard->isDown(37));

    // A seat the step gives to the computer lets his soldier go and takes no other.
    step.computerSeats = 0b100;
    battle::Soldier& third = allied.addSoldier(30, -50);
    EXPECT_EQ(seats.takeArrivals({&third, nullptr}, step), std::vector<int>{0});
    EXPECT_FALSE(seats.human(2));
    EXPECT_EQ(seats.soldier(2), nullptr);
    EXPECT_EQ(seats.controls(step, allied, axis).size(), 2u);

    allied.maxSoldiers = axis.maxSoldiers = 3;
    seats.raiseCaps(allied, axis);
    EXPECT_EQ(allied.maxSoldiers, 4);
    EXPECT_EQ(axis.maxSoldiers, 3);
}

}  // namespace
