/*
 * Tests input::LineEntry, a text field fed one ScriptedKeyboard state per update call. The type
 * helper presses each key for one update and releases it for the next, optionally all under Shift.
 * The cases check which keys each Kind takes and what they become, that a new press types once
 * even with another key held, that the text stops at the length given to the constructor, that
 * Back deletes, and that reset cuts its text to what the field takes and ignores a key already
 * held.
 */
#include "input/LineEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/ScriptedInput.h"

using input::LineEntry;
using platform::testing::ScriptedKeyboard;
namespace vk = platform::vk;

namespace {

// Each key of `keys` pressed in one frame and released in the next.
void type(LineEntry& entry, ScriptedKeyboard& keyboard, const std::vector<int>& keys, bool shift = false) {
    if (shift)
        keyboard.press(vk::Shift);
    for (int k : keys) {
        keyboard.press(k);
        // The update after the press types the key; the one after the release lets the same key
        // type again on its next press.
        entry.update(keyboard);
        keyboard.release(k);
        entry.update(keyboard);
    }
    if (shift)
        keyboard.release(vk::Shift);
}

TEST(LineEntry, TypesWhatEachKindTakes) {
    struct Case {
        LineEntry::Kind kind;
        std::vector<int> keys;
        bool shift;
        std::string expected;
    } cases[] = {
        {LineEntry::Kind::Address,
         {'1', '2', '7', vk::OemPeriod, '0', vk::Decimal, '0', vk::OemPeriod, '1'},
         false,
         "127.0.0.1"},
        {LineEntry::Kind::Address, {'H', 'O', 'S', 'T', vk::OemMinus, 'A'}, false, "host-a"},
        {LineEntry::Kind::Address, {vk::OemSemicolon}, true, ":"},
        {LineEntry::Kind::Address, {vk::OemSemicolon, vk::Space}, false, ""},
        {LineEntry::Kind::Digits, {'2', 'A', vk::OemPeriod, 0x67, vk::Space}, false, "27"},
        {LineEntry::Kind::Name, {'A', 'N', 'N'}, true, "ANN"},
        {LineEntry::Kind::Name, {'A', vk::Space, 'B', vk::OemSemicolon}, false, "a b"},
        {LineEntry::Kind::Name, {'1'}, true, ""},  // Shift and a digit: not a character of ours
    };
    for (const Case& c : cases) {
        ScriptedKeyboard keyboard;
        // 32 is longer than every expected text, so no case is cut.
        LineEntry entry(c.kind, 32);
        type(entry, keyboard, c.keys, c.shift);
        EXPECT_EQ(entry.text(), c.expected);
    }
}

TEST(LineEntry, EveryPressTypesEvenWhileAnotherKeyIsHeld) {
    ScriptedKeyboard keyboard;
    LineEntry entry(LineEntry::Kind::Address, 32);
    keyboard.press('1');
    EXPECT_TRUE(entry.update(keyboard));
    keyboard.press('2');  // '1' still down
    EXPECT_TRUE(entry.update(keyboard));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(entry.update(keyboard));  // held keys type once
    EXPECT_EQ(entry.text(), "12");
}

TEST(LineEntry, BackspaceLengthAndReset) {
    ScriptedKeyboard keyboard;
    LineEntry entry(LineEntry::Kind::Digits, 5);
    type(entry, keyboard, {'2', '7', '3', '1', '5', '9'});
    EXPECT_EQ(entry.text(), "27315");  // cut at the field's length
    type(entry, keyboard, {vk::Back, vk::Back});
    EXPECT_EQ(entry.text(), "273");
    type(entry, keyboard, {vk::Back, vk::Back, vk::Back, vk::Back});
    EXPECT_EQ(entry.text(), "");

    // A key held when the field opens (the click's frame) types nothing until pressed again.
    keyboard.press('4');
    // "12x34567" becomes "12345": the Digits field drops the 'x' and stops at 5 characters, and
    // the '4' held through reset types nothing.
    entry.reset("12x34567", keyboard);
    EXPECT_EQ(entry.text(), "12345");
    EXPECT_FALSE(entry.update(keyboard));
    keyboard.release('4');
    entry.update(keyboard);
    keyboard.press('4');
    entry.update(keyboard);
    EXPECT_EQ(entry.text(), "12345");  // full
}

}  // namespace
