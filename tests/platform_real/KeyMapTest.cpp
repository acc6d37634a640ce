/*
 * Checks the table that turns a key code into at most two SDL scancodes, with SDL_SCANCODE_UNKNOWN
 * in any slot a code does not use. Codes for either side of a modifier fill both slots, and codes
 * for one side fill one. Codes without a key, including negative and very large values, must come
 * back with both slots empty.
 */
#include <gtest/gtest.h>

#include "platform/real/SdlKeyboard.h"

using platform::scancodesForVirtualKey;
namespace vk = platform::vk;

TEST(KeyMap, VirtualKeysReachTheirKeys) {
    // One expected mapping. second is set only for codes that reach two physical keys, such as
    // Return reaching both the main and the keypad Enter.
    struct Case {
        int vk;
        SDL_Scancode first;
        SDL_Scancode second;
    };
    const SDL_Scancode none = SDL_SCANCODE_UNKNOWN;
    const Case cases[] = {
        {'A', SDL_SCANCODE_A, none},
        {'W', SDL_SCANCODE_W, none},
        {'Z', SDL_SCANCODE_Z, none},
        {'0', SDL_SCANCODE_0, none},
        {'1', SDL_SCANCODE_1, none},
        {'9', SDL_SCANCODE_9, none},
        {vk::Left, SDL_SCANCODE_LEFT, none},
        {vk::Up, SDL_SCANCODE_UP, none},
        {vk::Right, SDL_SCANCODE_RIGHT, none},
        {vk::Down, SDL_SCANCODE_DOWN, none},
        {vk::Space, SDL_SCANCODE_SPACE, none},
        {vk::Return, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
        {vk::Escape, SDL_SCANCODE_ESCAPE, none},
        {vk::Back, SDL_SCANCODE_BACKSPACE, none},
        {vk::Tab, SDL_SCANCODE_TAB, none},
        {vk::Delete, SDL_SCANCODE_DELETE, none},
        {vk::Insert, SDL_SCANCODE_INSERT, none},
        {vk::Home, SDL_SCANCODE_HOME, none},
        {vk::End, SDL_SCANCODE_END, none},
        {vk::Prior, SDL_SCANCODE_PAGEUP, none},
        {vk::Next, SDL_SCANCODE_PAGEDOWN, none},
        {vk::F1, SDL_SCANCODE_F1, none},
        {vk::F1 + 11, SDL_SCANCODE_F12, none},
        {vk::Shift, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
        {vk::Control, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
        {vk::Menu, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
        {vk::LShift, SDL_SCANCODE_LSHIFT, none},
        {vk::RShift, SDL_SCANCODE_RSHIFT, none},
        {vk::LControl, SDL_SCANCODE_LCTRL, none},
        {vk::RControl, SDL_SCANCODE_RCTRL, none},
        {0xA4, SDL_SCANCODE_LALT, none},
        {0xA5, SDL_SCANCODE_RALT, none},
        {vk::Add, SDL_SCANCODE_KP_PLUS, none},
        {vk::Subtract, SDL_SCANCODE_KP_MINUS, none},
        {0x60, SDL_SCANCODE_KP_0, none},
        {0x69, SDL_SCANCODE_KP_9, none},
        // Codes without a key here, and values no key code can have.
        {0x00, none, none},
        {vk::F1 + 12, none, none},
        {0x5B, none, none},
        {-1, none, none},
        {0x10000, none, none},
    };
    for (const Case& c : cases) {
        // The trace prints the code in hex, so a failure inside the loop names its case, for
        // example "vk 0x60".
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << c.vk);
        platform::KeyScancodes sc = scancodesForVirtualKey(c.vk);
        // Both slots are compared, so a code that wrongly reaches a second key fails as well as
        // one that misses its first.
        EXPECT_EQ(sc.first, c.first);
        EXPECT_EQ(sc.second, c.second);
    }
}
