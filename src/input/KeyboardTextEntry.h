#pragma once
// Typed characters for text prompts: at most one per call and one per key press. Only the
// letters A-Z and the space bar count; Shift gives capitals.
#include "platform/Keyboard.h"

namespace input {

class KeyboardTextEntry {
  public:
    // The character typed since the last call, or 0. Call once per frame.
    char nextCharacter(const platform::Keyboard& keyboard);

    // A character was returned and the watched keys have not all been up since.
    bool latched = false;
};

}  // namespace input
