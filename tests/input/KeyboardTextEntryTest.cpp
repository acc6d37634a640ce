#include "input/KeyboardTextEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/ScriptedInput.h"

using platform::testing::ScriptedKeyboard;
namespace vk = platform::vk;

namespace {

struct KeyboardTextEntryTest : ::testing::Test {
    ScriptedKeyboard keys;
    input::KeyboardTextEntry entry;
    char next() { return entry.nextCharacter(keys); }
};

TEST_F(KeyboardTextEntryTest, HeldKeyGivesOneCharacterUntilReleased) {
    keys.press('A');
    EXPECT_EQ(next(), 'a');
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(next(), 0);
    keys.release('A');
    EXPECT_EQ(next(), 0);  // the call that finds everything up unlatches and returns nothing
    EXPECT_FALSE(entry.latched);
    keys.press('A');
    EXPECT_EQ(next(), 'a');
}

TEST_F(KeyboardTextEntryTest, EarliestKeyWinsAndAnyWatchedKeyKeepsTheLatch) {
    keys.press('B');
    keys.press('A');
    keys.press(vk::Space);
    EXPECT_EQ(next(), 'a');
    keys.release('A');
    EXPECT_EQ(next(), 0);  // B still down: still latched, the 'b' is lost
    EXPECT_TRUE(entry.latched);
    keys.release('B');
    EXPECT_EQ(next(), 0);  // space still down
    EXPECT_TRUE(entry.latched);
    keys.release(vk::Space);
    EXPECT_EQ(next(), 0);
    EXPECT_FALSE(entry.latched);
}

TEST_F(KeyboardTextEntryTest, TypingTwoLettersNeedsAFrameWithBothUp) {
    std::string typed;
    auto frame = [&] {
        if (char c = next())
            typed += c;
    };
    keys.press('A');
    frame();
    keys.release('A');
    frame();
    keys.press('B');
    frame();
    keys.release('B');
    keys.press('Z');
    frame();  // Z went down in the same frame B came up: still latched
    keys.release('Z');
    frame();
    keys.press(vk::Space);
    frame();
    EXPECT_EQ(typed, "ab ");
}

TEST_F(KeyboardTextEntryTest, KeysOutsideLettersAndSpaceNeverTypeNorLatch) {
    for (int key : {vk::Shift, static_cast<int>('0'), static_cast<int>('9'), vk::Back, vk::Return, vk::Escape,
                    0xBE /* '.' */, 0x60 /* numpad 0 */}) {
        SCOPED_TRACE(key);
        keys.releaseAll();
        keys.press(key);
        EXPECT_EQ(next(), 0);
        EXPECT_FALSE(entry.latched);
    }
    keys.releaseAll();
    keys.press('Q');
    EXPECT_EQ(next(), 'q');
}

TEST_F(KeyboardTextEntryTest, ShiftDecidesTheCaseAtTheMomentOfTaking) {
    keys.press(vk::Shift);
    keys.press('Z');
    EXPECT_EQ(next(), 'Z');
    keys.release(vk::Shift);
    EXPECT_EQ(next(), 0);  // releasing Shift over the held letter types nothing new
    keys.release('Z');
    EXPECT_EQ(next(), 0);

    keys.press('M');
    EXPECT_EQ(next(), 'm');
    keys.press(vk::Shift);
    EXPECT_EQ(next(), 0);
    keys.release('M');
    EXPECT_EQ(next(), 0);
    keys.press(vk::Space);
    EXPECT_EQ(next(), ' ');  // space is the same with Shift
}

}  // namespace
