// The recorder keeps exactly the battle a machine fought: the steps in order, its digests after
// steps it has, the end; whatever a replay could not hold is refused and leaves the record as it was.
#include "net/BattleRecord.h"

#include <gtest/gtest.h>

#include "replay/ReplayFile.h"

namespace {

// Three human seats, two Allied and one Axis; the record keeps each as a name and a side number
// (Allied 0, Axis 1), and playersOf must rebuild these players exactly.
net::Start threeSeats() {
    net::Start start;
    start.generator.fill(0x11);
    start.generator[0] = 3, start.generator[1] = start.generator[2] = start.generator[3] = 0;
    start.players = {{0, "Host", net::Side::Allied, true},
                     {1, "Ann", net::Side::Axis, true},
                     {2, "Bob", net::Side::Allied, true}};
    return start;
}

// Only the view seat varies between tests; the summary's side follows it, so seat 1 (Ann, Axis)
// gives 1 and -1 gives the Allied 0.
net::RecordStart recordStart(int viewSeat) {
    return {"2.1.0",
            "Small.bfd",
            "0 0 0 0 0 0 1 1 1 1Graphics/default",
            "Graphics/default",
            2,
            true,
            threeSeats(),
            viewSeat,
            1'797'000'000};
}

// Ticks grow 20 a step, so step(1) carries 1020; aimX grows with n so no two steps compare equal,
// and the middle seat stays empty.
net::Step step(std::uint32_t n) {
    net::Step s;
    s.step = n;
    s.ticks = 1000 + n * 20;
    s.seats = {{10.0f + static_cast<float>(n), -5.0f, 1, 2, 3}, {}, {0.5f, 0.25f, 0, 8, 1}};
    return s;
}

TEST(BattleRecorder, KeepsTheBattleAsTheMachineFoughtIt) {
    net::BattleRecorder recorder;
    EXPECT_FALSE(recorder.step(step(0))) << "nothing is kept before begin()";
    recorder.begin(recordStart(1));
    ASSERT_TRUE(recorder.recording());
    net::Step first = step(0);
    replay::GeneratorState music{};
    music.fill(0x77);
    music[0] = 5 * 9 + 3, music[1] = music[2] = music[3] = 0;  // kind and rear position
    // Both jumps are recorded against step 0, the step that carried them.
    first.jumps = {music, music};
    EXPECT_TRUE(recorder.step(first));
    EXPECT_TRUE(recorder.step(step(1)));
    // A digest is accepted only for a step already recorded; its checkpoint gets the battle time
    // reached after that step.
    EXPECT_TRUE(recorder.digest(1, 0xABCull));
    net::Step slow = step(2);
    slow.elapsed = 0.5f;
    slow.computerSeats = 4;
    EXPECT_TRUE(recorder.step(slow));
    EXPECT_TRUE(recorder.digest(2, 0xDEFull));
    recorder.end(replay::Outcome::AxisWon, 7, 3, 2.5);

    const replay::Replay r = recorder.take();
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(replay::replayProblem(r), "");
    EXPECT_EQ(r.header.gameVersion, "2.1.0");
    EXPECT_EQ(r.header.generator, threeSeats().generator);
    EXPECT_EQ(r.header.battlefield, "0 0 0 0 0 0 1 1 1 1Graphics/default");
    EXPECT_EQ(r.seats, (std::vector<replay::Seat>{{"Host", 0}, {"Ann", 1}, {"Bob", 0}}));
    EXPECT_EQ(r.viewSeat, 1);
    const replay::Summary expected{"Small.bfd",   1, 2, true, replay::Outcome::AxisWon, 7, 3, 2.5, 3,
                                   1'797'000'000, 3};
    EXPECT_EQ(r.summary, expected);
    ASSERT_EQ(r.steps.size(), 3u);
    EXPECT_EQ(r.steps[2].computerSeats, 4);
    EXPECT_EQ(r.steps[2].elapsed, 0.5f);
    EXPECT_EQ(r.steps[1].ticks, 1020u);
    EXPECT_EQ(net::fromReplay(r.steps[1], 1), step(1));
    EXPECT_EQ(r.jumps, (std::vector<replay::GeneratorJump>{{0, music}, {0, music}}));
    // The checkpoint after step 2 lies 0.5 after the one after step 1, the slow step's elapsed,
    // and 2.5 matches the length given to end().
    EXPECT_EQ(r.checkpoints, (std::vector<replay::Checkpoint>{{1, 2.0, 0xABCull}, {2, 2.5, 0xDEFull}}));
    EXPECT_EQ(net::playersOf(r), threeSeats().players);
}

TEST(BattleRecorder, RefusesWhatAReplayCouldNotHold) {
    net::BattleRecorder recorder;
    recorder.begin(recordStart(-1));
    ASSERT_TRUE(recorder.step(step(0)));
    ASSERT_TRUE(recorder.step(step(1)));
    ASSERT_TRUE(recorder.digest(0, 5));
    // Every refused call below must leave the record equal to this snapshot.
    const replay::Replay before = recorder.replay();

    struct Case {
        const char* what;
        net::Step step;
    };
    // After steps 0 and 1 only step 2 is next, so step(1) repeats and step(3) leaves a gap.
    std::vector<Case> cases = {{"a step again", step(1)}, {"a step skipped", step(3)}};
    // Each case starts from step(2), the one valid next step, so it fails only because of its
    // single change.
    auto changed = [](auto change) {
        net::Step s = step(2);
        change(s);
        return s;
    };
    cases.push_back({"two seats", changed([](net::Step& s) { s.seats.pop_back(); })});
    cases.push_back({"a sixth class", changed([](net::Step& s) { s.seats[1].selectedClass = 5; })});
    cases.push_back({"an aim past any battlefield", changed([](net::Step& s) { s.seats[0].aimX = 2.0e6f; })});
    cases.push_back({"no length", changed([](net::Step& s) { s.elapsed = 0.0f; })});
    // Bit 3 names a fourth seat of three; bit 2 (the value 4) was accepted in the first test.
    cases.push_back({"the computer given a fourth seat", changed([](net::Step& s) { s.computerSeats = 8; })});
    for (const Case& c : cases)
        EXPECT_FALSE(recorder.step(c.step)) << c.what;
    EXPECT_FALSE(recorder.digest(0, 6)) << "a second digest of a step";
    EXPECT_FALSE(recorder.digest(2, 6)) << "a digest of a step not yet recorded";
    EXPECT_EQ(recorder.replay(), before);

    // A host that plays no seat: the Allied side is shown.
    EXPECT_EQ(recorder.replay().viewSeat, -1);
    EXPECT_EQ(recorder.replay().summary.side, 0);
    // The next step is still accepted, so no refusal moved the record forward.
    EXPECT_TRUE(recorder.step(step(2)));
}

}  // namespace
