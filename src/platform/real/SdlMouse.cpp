/*
 * Drives SDL's relative mouse mode through an acquire, read and release cycle tied to the window's
 * focus. acquire() turns relative mode on only while the window is focused. readState() returns
 * the motion, wheel and buttons gathered since the previous read. Losing the focus releases the
 * mouse.
 */
#include "platform/real/SdlMouse.h"

#include <SDL.h>

#include "platform/real/SdlWindow.h"

namespace platform {

SdlMouse::~SdlMouse() {
    unacquire();
}

MouseResult SdlMouse::acquire() {
    if (!window_.focused()) {
        // An acquired mouse is released as soon as acquire() finds the focus gone.
        unacquire();
        return MouseResult::NotAcquired;
    }
    if (acquired_)
        return MouseResult::Ok;
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0)
        return MouseResult::Failed;
    // Motion from before the acquisition is not ours to report.
    SDL_GetRelativeMouseState(nullptr, nullptr);
    // Discards wheel movement that the window's event pump collected before acquisition.
    window_.takeWheel();
    acquired_ = true;
    return MouseResult::Ok;
}

void SdlMouse::unacquire() {
    if (!acquired_)
        return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    acquired_ = false;
}

MouseResult SdlMouse::readState(MouseState& state) {
    if (acquired_ && !window_.focused())
        unacquire();
    if (!acquired_)
        return MouseResult::InputLost;
    int dx = 0;
    int dy = 0;
    Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
    state = MouseState{};
    state.dx = dx;
    state.dy = dy;
    // The wheel total comes from the window's pumpEvents(), so it is only as fresh as the last
    // pump.
    state.wheel = window_.takeWheel();
    const Uint32 masks[5] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK,
                             SDL_BUTTON_X2MASK};
    for (int i = 0; i < 5; ++i)
        state.buttons[i] = (buttons & masks[i]) ? 0x80 : 0;
    return MouseResult::Ok;
}

MouseResult SdlMouseSystem::createMouse(Window& window, std::unique_ptr<Mouse>& out) {
    auto* sdlWindow = dynamic_cast<SdlWindow*>(&window);
    if (!sdlWindow)
        return MouseResult::Failed;
    out = std::make_unique<SdlMouse>(*sdlWindow);
    return MouseResult::Ok;
}

}  // namespace platform
