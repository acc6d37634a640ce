// The generator's state, captured and put back, gives the same draws; handles come and go in any
// order without disturbing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "replay/Playback.h"
#include "replay/SharedRandom.h"

namespace {

std::vector<int> draws(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(std::rand());
    return out;
}

TEST(SharedRandom, ARestoredStateDrawsWhatFollowedItsCapture) {
    std::srand(77);
    const std::vector<int> plain = draws(200);

    auto first = std::make_unique<replay::SharedRandom>();
    first->seed(77);
    EXPECT_EQ(draws(200), plain);  // seeding through the handle is srand itself

    first->seed(5);
    draws(37);
    const replay::GeneratorState state = first->capture();
    const std::vector<int> after = draws(500);
    draws(11);
    // A second handle, and the first gone before it: the generator stays where it was.
    auto second = std::make_unique<replay::SharedRandom>();
    first.reset();
    second->restore(state);
    EXPECT_EQ(draws(500), after);
    EXPECT_EQ(second->capture(), second->capture());  // capturing draws nothing
    second.reset();
    std::srand(77);
    EXPECT_EQ(draws(200), plain);
}

replay::GeneratorState withWord(replay::GeneratorState state, std::uint32_t word) {
    for (int i = 0; i < 4; ++i)
        state[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word >> (8 * i));
    return state;
}

// A state's first word tells the library where in its table to read next; one from outside that
// points elsewhere (or names another kind of generator) must never reach it.
TEST(SharedRandom, AStateThatPointsOutsideItsTableIsRefusedAndChangesNothing) {
    replay::SharedRandom random;
    random.seed(9);
    draws(13);
    const replay::GeneratorState good = random.capture();
    ASSERT_TRUE(replay::generatorStateSound(good));
    const std::uint32_t bad[] = {
        0x50000003u,                 // rear position 2^28: a gigabyte past the table
        5u * 31 + 3,                 // one past the last position
        0xFFFFFFFEu,                 // negative
        0x80000003u,                 // negative, kind 3 by its low bits
        0x7FFFFFFFu,                 // the largest word
        0u,          1u, 2u, 4u, 9u  // the other kinds, whose tables differ in size
    };
    for (const std::uint32_t word : bad) {
        const replay::GeneratorState state = withWord(good, word);
        EXPECT_FALSE(replay::generatorStateSound(state)) << word;
        random.seed(21);
        const replay::GeneratorState before = random.capture();
        const std::vector<int> expected = draws(50);
        random.restore(before);
        EXPECT_FALSE(random.restore(state)) << word;
        EXPECT_EQ(draws(50), expected) << word << ": the generator moved";
    }
    // Every position inside the table is one the library itself may write, whatever the table holds.
    for (std::uint32_t rear = 0; rear < 31; ++rear) {
        replay::GeneratorState state = withWord(good, 5 * rear + 3);
        for (std::size_t i = 4; i < state.size(); ++i)
            state[i] = static_cast<std::uint8_t>(i * 29 + rear);
        ASSERT_TRUE(replay::generatorStateSound(state)) << rear;
        ASSERT_TRUE(random.restore(state)) << rear;
        const std::vector<int> first = draws(100);
        ASSERT_TRUE(random.restore(state));
        EXPECT_EQ(draws(100), first) << rear;
    }
}

TEST(Playback, ClockTextReadsAsAPlayerWould) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0:00"}, {49.9, "0:00"}, {50.0, "0:01"}, {4150.0, "1:23"}, {180000.0, "1:00:00"}};
    for (const auto& [units, text] : cases)
        EXPECT_EQ(replay::clockText(units), text) << units;
}

}  // namespace
