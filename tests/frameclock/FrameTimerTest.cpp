#include "app/FrameTimer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/testing/ScriptedInput.h"

using platform::testing::SettableClock;

namespace {

struct Case {
    std::uint32_t start;
    std::uint32_t next;
    float elapsed;
};

TEST(FrameTimer, ElapsedIsTheTickDifferenceInUnitsOf20ms) {
    const Case cases[] = {
        {1000, 1000, 0.0f},                // two frames within one tick: nothing moves
        {1000, 3000, 100.0f},              // a 2 s stall counts in full, unclamped
        {0, 30, 1.5f},                     // fractions of a unit
        {0xFFFFFFF6u, 10, 1.0f},           // the 32-bit counter wraps: 20 ms, not -4 billion
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f},  // at the top of the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        SettableClock clock;
        clock.now = c.start;
        app::FrameTimer timer;
        timer.start(20.0f, clock);
        EXPECT_EQ(timer.lastTick, c.start);
        clock.now = c.next;
        timer.update();
        EXPECT_FLOAT_EQ(timer.elapsed, c.elapsed);
        EXPECT_EQ(timer.lastTick, c.next);
    }
}

TEST(FrameTimer, EachUpdateMeasuresFromThePreviousOne) {
    SettableClock clock;
    clock.now = 500;
    app::FrameTimer timer;
    timer.start(20.0f, clock);
    clock.now = 540;
    timer.update();
    EXPECT_FLOAT_EQ(timer.elapsed, 2.0f);
    clock.now = 550;
    timer.update();
    EXPECT_FLOAT_EQ(timer.elapsed, 0.5f);
    // The device-reset path moves the last tick forward so time without a device is not counted.
    clock.now = 9000;
    timer.lastTick = clock.ticks();
    clock.now = 9020;
    timer.update();
    EXPECT_FLOAT_EQ(timer.elapsed, 1.0f);
}

TEST(FrameTimer, UpdateBeforeStartLeavesTheTimerAlone) {
    app::FrameTimer timer;
    timer.update();
    EXPECT_FLOAT_EQ(timer.elapsed, 0.0f);
    EXPECT_EQ(timer.lastTick, 0u);
}

}  // namespace
