#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <string>

#include "RealDisplay.h"
#include "platform/real/SdlClock.h"
#include "platform/real/SdlKeyboard.h"
#include "platform/real/SdlMouse.h"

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

TEST(Clock, CountsMilliseconds) {
    SdlClock clock;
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
