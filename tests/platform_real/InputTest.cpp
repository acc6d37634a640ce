#include <gtest/gtest.h>

#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "RealDisplay.h"
#include "platform/real/SdlKeyboard.h"
#include "platform/real/SdlMouse.h"
#include "platform/real/SystemClock.h"

using namespace platform;

namespace {

void pushWindowEvent(SdlWindow& window, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window.handle());
    e.window.event = what;
    SDL_PushEvent(&e);
    window.pumpEvents();
}

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Gives the window the X input focus and waits until SDL has seen it, so no focus event of the
// X server arrives after the ones a test pushes.
bool takeFocus(SdlWindow& window) {
    SDL_RaiseWindow(window.handle());
    SDL_SetWindowInputFocus(window.handle());
    for (int i = 0; i < 100 && !window.focused(); ++i) {
        SDL_Delay(10);
        window.pumpEvents();
    }
    SDL_Delay(50);
    window.pumpEvents();
    return window.focused();
}

// Milliseconds of a kernel clock.
std::int64_t kernelMs(clockid_t id) {
    timespec t{};
    ::clock_gettime(id, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The machine's uptime as the system reports it, in milliseconds (10 ms steps); -1 if unreadable.
std::int64_t uptimeMs() {
    std::ifstream in("/proc/uptime");
    double seconds = -1.0;
    if (!(in >> seconds))
        return -1;
    return static_cast<std::int64_t>(seconds * 1000.0);
}

// The count is the machine's uptime, not the time since the program started, so the generator
// the game seeds with it differs from one start to the next.
TEST(Clock, CountsFromTheStartOfTheMachine) {
    const std::int64_t before = uptimeMs();
    const std::uint32_t ticks = SystemClock().ticks();
    const std::int64_t after = uptimeMs();
    if (before < 0)
        GTEST_SKIP() << "no /proc/uptime";
    // /proc/uptime counts time asleep, the tick count leaves it out.
    const std::int64_t asleep = kernelMs(CLOCK_BOOTTIME) - kernelMs(CLOCK_MONOTONIC);
    if (std::llabs(kernelMs(CLOCK_BOOTTIME) - uptimeMs()) > 1000)
        GTEST_SKIP() << "/proc/uptime is not the machine's (a container's own uptime)";
    // Compared modulo 2^32: the count wraps after 49.7 days of uptime.
    const auto behind = static_cast<std::int32_t>(static_cast<std::uint32_t>(before) - ticks);
    EXPECT_LE(behind, asleep + 50) << "ticks " << ticks << ", uptime " << before << " ms";
    EXPECT_GE(behind, -(after - before) - 50) << "ticks " << ticks << ", uptime " << before << " ms";
}

TEST(Clock, CountsMilliseconds) {
    SystemClock clock;
    std::uint32_t a = clock.ticks();
    SDL_Delay(30);
    std::uint32_t b = clock.ticks();
    EXPECT_GE(b - a, 30u);
    EXPECT_LT(b - a, 1000u);
}

TEST(Mouse, AcquiredOnlyWithFocusAndLostWithIt) {
    REQUIRE_DISPLAY();
    std::string error;
    auto window = SdlWindow::create("Velmora mouse", 200, 150, false, error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(takeFocus(*window));
    SdlMouseSystem system;
    std::unique_ptr<Mouse> mouse;
    ASSERT_EQ(system.createMouse(*window, mouse), MouseResult::Ok);
    MouseState state;
    EXPECT_EQ(mouse->readState(state), MouseResult::InputLost) << "not acquired yet";

    pushWindowEvent(*window, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(mouse->acquire(), MouseResult::NotAcquired);
    EXPECT_EQ(mouse->readState(state), MouseResult::InputLost);

    pushWindowEvent(*window, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_EQ(mouse->acquire(), MouseResult::Ok);
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    window->pumpEvents();
    ASSERT_EQ(mouse->readState(state), MouseResult::Ok);

    pushWindowEvent(*window, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(mouse->readState(state), MouseResult::InputLost);
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "the cursor is given back";
    EXPECT_EQ(mouse->acquire(), MouseResult::NotAcquired) << "no endless retry without focus";

    realtest::NotSdlWindow other;
    std::unique_ptr<Mouse> none;
    EXPECT_EQ(system.createMouse(other, none), MouseResult::Failed);
    EXPECT_FALSE(none);
}

// Real X input through xdotool: relative motion, a held button and a held key.
TEST(Mouse, ReadsRealMotionButtonsAndKeys) {
    REQUIRE_DISPLAY();
    if (!run("command -v xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    std::string error;
    auto window = SdlWindow::create("Velmora input", 200, 150, false, error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(takeFocus(*window)) << "the window never got the focus";

    SdlMouseSystem system;
    std::unique_ptr<Mouse> mouse;
    ASSERT_EQ(system.createMouse(*window, mouse), MouseResult::Ok);
    ASSERT_EQ(mouse->acquire(), MouseResult::Ok);
    MouseState state;
    window->pumpEvents();
    ASSERT_EQ(mouse->readState(state), MouseResult::Ok);

    ASSERT_TRUE(run("xdotool mousemove_relative -- 7 -5 mousedown 1 keydown a keydown shift"));
    int dx = 0;
    int dy = 0;
    bool held = false;
    SdlKeyboard keyboard;
    for (int i = 0; i < 50 && !(dx == 7 && dy == -5 && held && keyboard.isDown('A')); ++i) {
        SDL_Delay(10);
        window->pumpEvents();
        ASSERT_EQ(mouse->readState(state), MouseResult::Ok);
        dx += state.dx;
        dy += state.dy;
        held = state.buttons[0] == 0x80;
    }
    run("xdotool mouseup 1 keyup a keyup shift");
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, -5);
    EXPECT_TRUE(held);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_TRUE(keyboard.isDown('A'));
    EXPECT_TRUE(keyboard.isDown(vk::Shift));
    EXPECT_TRUE(keyboard.isDown(vk::LShift));
    EXPECT_FALSE(keyboard.isDown(vk::RShift));
    EXPECT_FALSE(keyboard.isDown('B'));

    for (int i = 0; i < 50 && keyboard.isDown('A'); ++i) {
        SDL_Delay(10);
        window->pumpEvents();
    }
    EXPECT_FALSE(keyboard.isDown('A'));
    mouse.reset();
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "a destroyed mouse gives the cursor back";
}

}  // namespace
