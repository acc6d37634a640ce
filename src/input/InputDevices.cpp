#include "input/InputDevices.h"

namespace input {

int InputDevices::init(platform::Window& window) {
    release();
    platform::MouseResult created = system_.createMouse(window, mouse_);
    if (created != platform::MouseResult::Ok || !mouse_) {
        mouse_.reset();
        return created == platform::MouseResult::Ok ? kInitFailed : -static_cast<int>(created);
    }
    // Without the focus the first acquire fails; every failing poll tries again.
    mouse_->acquire();
    cursorX = 500.0f;
    cursorY = 500.0f;
    return kInitOk;
}

int InputDevices::poll() {
    const std::int32_t previousLeft = leftButton;
    const std::int32_t previousRight = rightButton;
    if (!mouse_)
        return 0;

    platform::MouseState state;
    if (mouse_->readState(state) != platform::MouseResult::Ok) {
        // Everything keeps the values of the last successful poll, the clicked flags included.
        while (mouse_->acquire() == platform::MouseResult::InputLost) {
        }
        return 0;
    }

    moveX = static_cast<float>(state.dx) * sensitivity;
    moveY = static_cast<float>(state.dy) * sensitivity;
    cursorX += moveX;
    cursorY += moveY;
    leftButton = state.buttons[0];
    rightButton = state.buttons[1];
    leftClicked = (leftButton != 0 && previousLeft == 0) ? 1 : 0;
    rightClicked = (rightButton != 0 && previousRight == 0) ? 1 : 0;
    return 0;
}

void InputDevices::release() {
    if (mouse_) {
        mouse_->unacquire();
        mouse_.reset();
    }
}

}  // namespace input
