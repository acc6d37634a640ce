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

TEST(Playback, ClockTextReadsAsAPlayerWould) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0:00"}, {49.9, "0:00"}, {50.0, "0:01"}, {4150.0, "1:23"}, {180000.0, "1:00:00"}};
    for (const auto& [units, text] : cases)
        EXPECT_EQ(replay::clockText(units), text) << units;
}

}  // namespace
