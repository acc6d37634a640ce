#pragma once
// Key state by Windows virtual-key code, read from SDL's keyboard state.
#include <SDL_scancode.h>

#include "platform/Keyboard.h"

namespace platform {

// The physical keys behind a virtual-key code: up to two (generic Shift is either Shift key).
struct KeyScancodes {
    SDL_Scancode first = SDL_SCANCODE_UNKNOWN;
    SDL_Scancode second = SDL_SCANCODE_UNKNOWN;
};

// Letters and digits follow the keyboard layout (as virtual-key letters do) once SDL knows the
// layout; before that, and for every other key, the US positions are used.
KeyScancodes scancodesForVirtualKey(int virtualKey);

class SdlKeyboard : public Keyboard {
  public:
    std::int16_t keyState(int virtualKey) const override;
};

}  // namespace platform
