#pragma once
// A line of text typed into a field of the network screens (an address, a port, a name). Unlike
// the editor's prompts it takes digits and the punctuation of addresses, and each key types on
// its own press, so "127.0.0.1" typed at speed loses nothing. Backspace removes the last
// character; Enter and Escape are the caller's.
#include <array>
#include <string>

#include "platform/Keyboard.h"

namespace input {

class LineEntry {
  public:
    enum class Kind {
        Address,  // letters, digits, '.', '-', ':' (a host name or an IPv4 address and port)
        Digits,   // a port
        Name,     // letters, digits, space, '-', '.'
    };

    LineEntry(Kind kind, std::size_t maxLength) : kind_(kind), maxLength_(maxLength) {}

    // Reads this frame's key presses into the text. True when the text changed.
    bool update(const platform::Keyboard& keyboard);
    // Starts from `text` (cut to what the field takes); keys already down type nothing until
    // pressed again.
    void reset(const std::string& text, const platform::Keyboard& keyboard);
    const std::string& text() const { return text_; }

  private:
    // The keys watched, by virtual-key code.
    static constexpr std::size_t kKeys = 256;
    bool accepts(char c) const;
    Kind kind_;
    std::size_t maxLength_;
    std::string text_;
    std::array<bool, kKeys> down_{};
};

}  // namespace input
