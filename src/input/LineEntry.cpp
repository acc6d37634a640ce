/*
 * Turns key presses into characters for one field: update() compares each watched key with its
 * state at the last update() or reset() and types only on a fresh press, characterOf() maps the
 * key, and accepts() filters the result by the field's kind and length. reset() should run when a
 * prompt opens, so that keys already held then type nothing.
 */
#include "input/LineEntry.h"

namespace input {

namespace {

namespace vk = platform::vk;

// The character a key gives, or 0.
char characterOf(int key, bool shift) {
    if (key >= 'A' && key <= 'Z')
        return static_cast<char>(shift ? key : key - 'A' + 'a');
    if (key >= '0' && key <= '9')
        return shift ? '\0' : static_cast<char>(key);
    if (key >= 0x60 && key <= 0x69)  // the keypad's digits
        return static_cast<char>('0' + key - 0x60);
    switch (key) {
        case vk::Space:
            return ' ';
        case vk::OemPeriod:
        case vk::Decimal:
            return '.';
        case vk::OemMinus:
        case vk::Subtract:
            return shift ? '\0' : '-';
        // Only with Shift does this key type, giving the ':' before an address's port; without
        // Shift it types nothing.
        case vk::OemSemicolon:
            return shift ? ':' : '\0';
        default:
            return '\0';
    }
}

constexpr int kWatched[] = {vk::Space,    vk::OemPeriod,    vk::Decimal, vk::OemMinus,
                            vk::Subtract, vk::OemSemicolon, vk::Back};

// Keys are visited in a fixed order: letters, top-row digits, keypad digits, then kWatched. Keys
// pressed in the same frame type in that order, so '.' and '1' pressed together give "1.", and
// Backspace, which comes last, removes the character typed in that same frame.
template <typename F>
void eachKey(F&& f) {
    for (int k = 'A'; k <= 'Z'; ++k)
        f(k);
    for (int k = '0'; k <= '9'; ++k)
        f(k);
    for (int k = 0x60; k <= 0x69; ++k)
        f(k);
    for (int k : kWatched)
        f(k);
}

}  // namespace

bool LineEntry::accepts(char c) const {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    switch (kind_) {
        case Kind::Digits:
            return digit;
        case Kind::Address:
            return letter || digit || c == '.' || c == '-' || c == ':';
        case Kind::Name:
            return letter || digit || c == ' ' || c == '-' || c == '.';
    }
    // Reached only for a kind value outside the enumerators.
    return false;
}

void LineEntry::reset(const std::string& text, const platform::Keyboard& keyboard) {
    text_.clear();
    // A refused character is skipped rather than ending the copy, and the text stops growing at
    // maxLength_.
    for (char c : text)
        if (accepts(c) && text_.size() < maxLength_)
            text_ += c;
    eachKey([&](int k) { down_[static_cast<std::size_t>(k)] = keyboard.isDown(k); });
}

bool LineEntry::update(const platform::Keyboard& keyboard) {
    const bool shift = keyboard.isDown(vk::Shift);
    bool changed = false;
    eachKey([&](int k) {
        const bool down = keyboard.isDown(k);
        // down_ is updated even when nothing types, so a key held across frames types only once.
        const bool pressed = down && !down_[static_cast<std::size_t>(k)];
        down_[static_cast<std::size_t>(k)] = down;
        if (!pressed)
            return;
        if (k == vk::Back) {
            if (!text_.empty()) {
                text_.pop_back();
                changed = true;
            }
            return;
        }
        const char c = characterOf(k, shift);
        if (c != '\0' && accepts(c) && text_.size() < maxLength_) {
            text_ += c;
            changed = true;
        }
    });
    return changed;
}

}  // namespace input
