/*
 * Translates Windows virtual-key codes into up to two SDL scancodes, and reports a key as down
 * when either one is set in SDL's keyboard state array. Letters and digits are looked up through
 * the current layout by keycode, falling back to US positions. Other supported keys come from a
 * fixed table. Unsupported codes give no scancode, so they always read as up.
 */
#include "platform/real/SdlKeyboard.h"

#include <SDL.h>

namespace platform {

namespace {

// A code that is neither in the switch nor in the function-key or keypad ranges gives two UNKNOWN
// scancodes.
KeyScancodes fixedKey(int vk) {
    using K = KeyScancodes;
    switch (vk) {
        case vk::Back:
            return K{SDL_SCANCODE_BACKSPACE};
        case vk::Tab:
            return K{SDL_SCANCODE_TAB};
        case vk::Return:
            return K{SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER};
        // Generic modifier codes map to both the left and the right key, so pressing either one
        // counts.
        case vk::Shift:
            return K{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT};
        case vk::Control:
            return K{SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL};
        case vk::Menu:
            return K{SDL_SCANCODE_LALT, SDL_SCANCODE_RALT};
        case 0x13:
            return K{SDL_SCANCODE_PAUSE};
        case 0x14:
            return K{SDL_SCANCODE_CAPSLOCK};
        case vk::Escape:
            return K{SDL_SCANCODE_ESCAPE};
        case vk::Space:
            return K{SDL_SCANCODE_SPACE};
        case vk::Prior:
            return K{SDL_SCANCODE_PAGEUP};
        case vk::Next:
            return K{SDL_SCANCODE_PAGEDOWN};
        case vk::End:
            return K{SDL_SCANCODE_END};
        case vk::Home:
            return K{SDL_SCANCODE_HOME};
        case vk::Left:
            return K{SDL_SCANCODE_LEFT};
        case vk::Up:
            return K{SDL_SCANCODE_UP};
        case vk::Right:
            return K{SDL_SCANCODE_RIGHT};
        case vk::Down:
            return K{SDL_SCANCODE_DOWN};
        case vk::Insert:
            return K{SDL_SCANCODE_INSERT};
        case vk::Delete:
            return K{SDL_SCANCODE_DELETE};
        case 0x6A:
            return K{SDL_SCANCODE_KP_MULTIPLY};
        case vk::Add:
            return K{SDL_SCANCODE_KP_PLUS};
        case vk::Subtract:
            return K{SDL_SCANCODE_KP_MINUS};
        case 0x6E:
            return K{SDL_SCANCODE_KP_PERIOD};
        case 0x6F:
            return K{SDL_SCANCODE_KP_DIVIDE};
        case vk::LShift:
            return K{SDL_SCANCODE_LSHIFT};
        case vk::RShift:
            return K{SDL_SCANCODE_RSHIFT};
        case vk::LControl:
            return K{SDL_SCANCODE_LCTRL};
        case vk::RControl:
            return K{SDL_SCANCODE_RCTRL};
        case 0xA4:
            return K{SDL_SCANCODE_LALT};  // left Menu
        case 0xA5:
            return K{SDL_SCANCODE_RALT};  // right Menu
        case vk::OemSemicolon:
            return K{SDL_SCANCODE_SEMICOLON};
        case vk::OemMinus:
            return K{SDL_SCANCODE_MINUS};
        case vk::OemPeriod:
            return K{SDL_SCANCODE_PERIOD};
        default:
            break;
    }
    // Twelve consecutive codes map onto consecutive SDL scancodes: F1 + 3 gives SDL_SCANCODE_F1 +
    // 3.
    if (vk >= vk::F1 && vk < vk::F1 + 12) {
        return K{static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - vk::F1))};
    }
    if (vk >= 0x60 && vk <= 0x69) {  // numpad 0..9; SDL orders them 1..9, 0
        // For example, 0x63 gives SDL_SCANCODE_KP_1 + 2, while 0x60 is placed separately because
        // SDL puts keypad 0 after 9.
        return K{vk == 0x60 ? SDL_SCANCODE_KP_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (vk - 0x61))};
    }
    return K{};
}

// The key that carries `keycode` in the current layout, or the US position when SDL has no layout.
SDL_Scancode layoutKey(SDL_Keycode keycode, SDL_Scancode usPosition) {
    // SDL returns UNKNOWN when no key in the layout produces the keycode.
    SDL_Scancode sc = SDL_GetScancodeFromKey(keycode);
    return sc == SDL_SCANCODE_UNKNOWN ? usPosition : sc;
}

}  // namespace

KeyScancodes scancodesForVirtualKey(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        int i = virtualKey - 'A';
        // SDL's lowercase keycodes run consecutively from SDLK_a, so 'C' (offset 2) looks up
        // SDLK_a + 2.
        return KeyScancodes{layoutKey(SDLK_a + i, static_cast<SDL_Scancode>(SDL_SCANCODE_A + i))};
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        // SDL orders the digit row 1..9, 0.
        SDL_Scancode us = virtualKey == '0' ? SDL_SCANCODE_0
                                            : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (virtualKey - '1'));
        // '3' looks up SDLK_3 and falls back to SDL_SCANCODE_1 + 2. '0' falls back to
        // SDL_SCANCODE_0, which SDL places after 9.
        return KeyScancodes{layoutKey(SDLK_0 + (virtualKey - '0'), us)};
    }
    return fixedKey(virtualKey);
}

std::int16_t SdlKeyboard::keyState(int virtualKey) const {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    KeyScancodes sc = scancodesForVirtualKey(virtualKey);
    // A scancode at or beyond the array length SDL reports is treated as up, so the index never
    // runs past count.
    auto down = [&](SDL_Scancode s) { return s != SDL_SCANCODE_UNKNOWN && s < count && keys[s] != 0; };
    // Only the high bit, 0x8000, is ever set, and only while the key is held.
    return down(sc.first) || down(sc.second) ? static_cast<std::int16_t>(0x8000) : std::int16_t{0};
}

}  // namespace platform
