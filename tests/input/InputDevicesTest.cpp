/*
 * Tests input::InputDevices over a ScriptedMouseSystem and a FakeWindow. Init acquires a mouse,
 * and each poll reads one queued sample (dx, dy and, when given, the left and right buttons). The
 * tests then check the cursor, the scaled movement, the button bytes and the click flags. The
 * counters in system.shared and system.created show how the devices acquire, release and recreate
 * the mouse, while failReads and lostAcquiresLeft script a lost device.
 */
#include "input/InputDevices.h"

#include <gtest/gtest.h>

#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedInput.h"

using platform::MouseResult;
using platform::testing::FakeWindow;
using platform::testing::ScriptedMouseSystem;

namespace {

struct InputDevicesTest : ::testing::Test {
    ScriptedMouseSystem system;
    FakeWindow window;
    input::InputDevices devices{system};

    // Every fixture test therefore starts with an acquired mouse and the cursor at 500, 500.
    void SetUp() override { ASSERT_EQ(devices.init(window), 1); }
};

TEST_F(InputDevicesTest, InitAcquiresAndPutsCursorAtStart) {
    EXPECT_FLOAT_EQ(devices.cursorX, 500.0f);
    EXPECT_FLOAT_EQ(devices.cursorY, 500.0f);
    EXPECT_EQ(system.shared->acquires, 1);
}

TEST_F(InputDevicesTest, ClickIsReportedOnOnePollOnlyWhileTheButtonIsHeld) {
    system.queue(0, 0, true, false);
    devices.poll();
    EXPECT_EQ(devices.leftButton, 0x80);
    EXPECT_EQ(devices.leftClicked, 1);
    EXPECT_EQ(devices.rightClicked, 0);

    // Nothing is queued for these polls, yet the button still reads 0x80: a poll without a new
    // sample keeps the last button state, and leftClicked is set only on the poll where the button
    // goes from up to down.
    for (int i = 0; i < 3; ++i) {
        devices.poll();  // the button stays held
        EXPECT_EQ(devices.leftButton, 0x80);
        EXPECT_EQ(devices.leftClicked, 0);
    }

    system.queue(0, 0, false, true);
    devices.poll();
    EXPECT_EQ(devices.leftButton, 0);
    EXPECT_EQ(devices.leftClicked, 0);
    EXPECT_EQ(devices.rightButton, 0x80);
    EXPECT_EQ(devices.rightClicked, 1);

    system.queue(0, 0, true, false);
    devices.poll();
    EXPECT_EQ(devices.leftClicked, 1);  // a new press clicks again
    EXPECT_EQ(devices.rightClicked, 0);
}

TEST_F(InputDevicesTest, PressAndReleaseBetweenTwoPollsIsNotSeen) {
    // Nothing is queued, so the button is up before the sample that follows.
    devices.poll();
    // The button went down and up again before the next sample: the sample shows it up.
    system.queue(0, 0, false, false);
    devices.poll();
    EXPECT_EQ(devices.leftButton, 0);
    EXPECT_EQ(devices.leftClicked, 0);
}

// 4 * 0.75 = 3 and -8 * 0.75 = -6, added to the starting 500, 500.
TEST_F(InputDevicesTest, MovementIsScaledBySensitivity) {
    devices.setSensitivity(0.75f);
    system.queue(4, -8);
    devices.poll();
    EXPECT_FLOAT_EQ(devices.moveX, 3.0f);
    EXPECT_FLOAT_EQ(devices.moveY, -6.0f);
    EXPECT_FLOAT_EQ(devices.cursorX, 503.0f);
    EXPECT_FLOAT_EQ(devices.cursorY, 494.0f);

    // No movement at the next poll: move is 0, the cursor stays (it is not clamped here).
    system.queue(-1000, 0);
    // -1000 * 0.75 = -750 takes the cursor from 503 to -247; the second poll, with nothing queued,
    // gives a move of 0.
    devices.poll();
    devices.poll();
    EXPECT_FLOAT_EQ(devices.moveX, 0.0f);
    EXPECT_FLOAT_EQ(devices.cursorX, -247.0f);
}

TEST_F(InputDevicesTest, FailedPollKeepsEverythingAndReacquires) {
    system.queue(10, 20, true, false);
    devices.poll();
    ASSERT_EQ(devices.leftClicked, 1);

    system.shared->failReads = true;
    system.shared->lostAcquiresLeft = 3;
    const int acquiresBefore = system.shared->acquires;
    system.queue(5, 5, false, false);  // not readable while the acquisition is lost
    devices.poll();
    // Acquire is retried while it reports a lost input, then the poll gives up.
    EXPECT_EQ(system.shared->acquires, acquiresBefore + 4);
    EXPECT_FLOAT_EQ(devices.cursorX, 510.0f);
    EXPECT_FLOAT_EQ(devices.cursorY, 520.0f);
    EXPECT_FLOAT_EQ(devices.moveX, 10.0f);
    EXPECT_EQ(devices.leftButton, 0x80);
    EXPECT_EQ(devices.leftClicked, 1);  // the click flag keeps its last value

    system.shared->failReads = false;
    // Reads work again, so the kept (5, 5, up, up) sample is read now: 510 + 5 = 515 and the
    // button is up.
    devices.poll();
    EXPECT_EQ(devices.leftButton, 0);
    EXPECT_EQ(devices.leftClicked, 0);
    EXPECT_FLOAT_EQ(devices.cursorX, 515.0f);
}

TEST_F(InputDevicesTest, InitAgainReleasesTheOldMouseAndResetsTheCursor) {
    system.queue(30, 40);
    devices.poll();
    ASSERT_FLOAT_EQ(devices.cursorX, 530.0f);
    ASSERT_EQ(devices.init(window), 1);
    EXPECT_EQ(system.shared->unacquires, 1);
    EXPECT_EQ(system.created, 2);
    EXPECT_FLOAT_EQ(devices.cursorX, 500.0f);
    EXPECT_FLOAT_EQ(devices.cursorY, 500.0f);
}

TEST_F(InputDevicesTest, ReleaseUnacquiresOnceAndLeavesPollingInert) {
    // The second release changes nothing, so unacquires stays at 1.
    devices.release();
    devices.release();
    EXPECT_EQ(system.shared->unacquires, 1);
    EXPECT_FALSE(devices.hasMouse());
    system.queue(7, 7, true, false);
    EXPECT_EQ(devices.poll(), 0);
    EXPECT_FLOAT_EQ(devices.cursorX, 500.0f);
    EXPECT_EQ(devices.leftClicked, 0);
}

TEST(InputDevicesNoInit, PollBeforeInitDoesNothing) {
    ScriptedMouseSystem system;
    input::InputDevices devices{system};
    system.queue(5, 5, true, false);
    EXPECT_EQ(devices.poll(), 0);
    EXPECT_EQ(devices.leftClicked, 0);
    EXPECT_EQ(devices.leftButton, 0);
    // The cursor is 0, not 500: only a successful init sets the start position.
    EXPECT_FLOAT_EQ(devices.cursorX, 0.0f);
    EXPECT_EQ(system.shared->queue.size(), 1u);  // nothing was read
}

TEST(InputDevicesNoInit, FailedInitReportsANegativeCodeAndHoldsNoMouse) {
    ScriptedMouseSystem system;
    FakeWindow window;
    input::InputDevices devices{system};
    ASSERT_EQ(devices.init(window), 1);
    system.queue(1, 1);
    devices.poll();

    // From here on the scripted system fails to create a mouse.
    system.createResult = MouseResult::Failed;
    const int result = devices.init(window);
    EXPECT_LT(result, 0);
    EXPECT_EQ(result, input::kInitFailed);
    EXPECT_FALSE(devices.hasMouse());
    EXPECT_EQ(system.shared->unacquires, 1);   // the old mouse was let go first
    EXPECT_FLOAT_EQ(devices.cursorX, 501.0f);  // the cursor is only reset on success
    EXPECT_EQ(devices.poll(), 0);
}

}  // namespace
