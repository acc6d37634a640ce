#include "input/KeyboardTextEntry.h"

namespace input {

namespace {

// The first watched key down in the order A..Z, space; 0 when none is down.
int firstWatchedKeyDown(const platform::Keyboard& keyboard) {
    for (int key = 'A'; key <= 'Z'; ++key) {
        if (keyboard.isDown(key))
            return key;
    }
    if (keyboard.isDown(platform::vk::Space))
        return platform::vk::Space;
    return 0;
}

}  // namespace

char KeyboardTextEntry::nextCharacter(const platform::Keyboard& keyboard) {
    const int key = firstWatchedKeyDown(keyboard);
    if (latched) {
        if (key == 0)
            latched = false;
        return 0;
    }
    if (key == 0)
        return 0;
    latched = true;
    if (key == platform::vk::Space)
        return ' ';
    const bool shift = keyboard.isDown(platform::vk::Shift);
    return static_cast<char>(shift ? key : key - 'A' + 'a');
}

}  // namespace input
