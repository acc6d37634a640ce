#include "battle/ArtilleryZones.h"
#include "battle/BattleStart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "audio/SoundEffects.h"
#include "audio/SoundSystem.h"
#include "platform/testing/RecordingAudio.h"
#include "support/BattleField.h"
#include "world/MapObjects.h"

namespace battle {
namespace {

struct FlagFixture : ::testing::Test {
    world::MapObjects map;
    Army allied, axis;
    FlagFixture() { faceEachOther(allied, axis); }
    world::Flag* flags() { return map.firstFlag(); }
    std::vector<world::Flag*> addFlags(std::initializer_list<float> xs) {
        std::vector<world::Flag*> out;
        for (float x : xs)
            out.push_back(map.addFlag(x, -100.0f));
        return out;
    }
};

TEST_F(FlagFixture, StartingFlagsAreClaimedFromOwnSideAndTheSecondSideMayTakeFromTheFirst) {
    auto f = addFlags({500, 100, 900, 100, 300});
    allied.claimStartingFlags(flags(), 2);
    EXPECT_EQ(f[1]->owner, &allied);  // smallest x, earlier of the tie
    EXPECT_EQ(f[3]->owner, &allied);
    EXPECT_EQ(f[4]->owner, nullptr);
    axis.claimStartingFlags(flags(), 4);
    EXPECT_EQ(f[2]->owner, &axis);
    EXPECT_EQ(f[0]->owner, &axis);
    EXPECT_EQ(f[4]->owner, &axis);
    EXPECT_EQ(f[1]->owner, &axis);  // the earlier of the two at x 100 goes first
    EXPECT_EQ(f[3]->owner, &allied);
    // Holding every flag, more claims change nothing.
    axis.claimStartingFlags(flags(), 3);
    for (world::Flag* flag : f)
        EXPECT_EQ(flag->owner, &axis);
}

TEST_F(FlagFixture, RallyAndObjectiveLookForwardWithTiesToTheEarlierFlag) {
    auto f = addFlags({200, 400, 400, 700, 700, 1000});
    f[0]->owner = &allied;
    f[1]->owner = &allied;
    f[2]->owner = &allied;
    f[4]->owner = &axis;
    f[5]->owner = &axis;
    allied.updateRallyAndLead(flags());
    allied.updateObjectiveAndEnemy(flags(), axis);
    EXPECT_EQ(allied.rallyFlag, f[1]);      // farthest right of its own, earlier on the tie
    EXPECT_EQ(allied.objectiveFlag, f[3]);  // nearest not held, earlier on the tie (neutral)
    axis.updateRallyAndLead(flags());
    axis.updateObjectiveAndEnemy(flags(), allied);
    EXPECT_EQ(axis.rallyFlag, f[4]);
    EXPECT_EQ(axis.objectiveFlag, f[3]);  // the neutral flag at 700 comes first in the list
    // No flag of its own: no rally point; nothing left to take: no objective.
    for (world::Flag* flag : f)
        flag->owner = &axis;
    allied.updateRallyAndLead(flags());
    axis.updateObjectiveAndEnemy(flags(), allied);
    EXPECT_EQ(allied.rallyFlag, nullptr);
    EXPECT_EQ(axis.objectiveFlag, nullptr);
}

TEST_F(FlagFixture, FlagsAreTakenOnlyByCrossingOnePerUpdateIgnoringOwnFlags) {
    auto f = addFlags({300, 310, 320, 500});
    f[0]->owner = &allied;
    f[3]->owner = &axis;
    Soldier s;
    struct Case {
        float from, to;
        world::Flag* taken;
    } cases[] = {
        {295, 320, f[1]},     // crosses 300 (own), 310 and 320: only 310 goes this update
        {295, 320, f[2]},     // the next update takes 320
        {295, 320, nullptr},  // nothing left to take on the way
        {500, 500, nullptr},  // standing on a flag's x does not take it
        {505, 500, f[3]},     // walking left onto its x takes it, from the enemy too
    };
    for (const Case& c : cases) {
        s.previousX = c.from;
        s.x = c.to;
        EXPECT_EQ(allied.checkFlagCapture(flags(), s), c.taken != nullptr) << c.from << " -> " << c.to;
        if (c.taken) {
            EXPECT_EQ(c.taken->owner, &allied);
        }
    }
    // Leaving a flag's x takes it only when walking away to the left (x <= flag < previous).
    EXPECT_FALSE(axis.checkFlagCapture(flags(), Soldier{.x = 302.0f, .previousX = 300.0f}));
    EXPECT_TRUE(axis.checkFlagCapture(flags(), Soldier{.x = 299.0f, .previousX = 300.5f}));
    EXPECT_EQ(f[0]->owner, &axis);
}

TEST_F(FlagFixture, TakingAFlagPlaysTheCaptureSoundAtTheFlag) {
    platform::testing::RecordingAudio out;
    audio::SoundSystem system;
    system.init(out, 4, 0.1f, 300.0f);
    audio::SoundEffects sounds;
    sounds.loadAll(system);
    allied.setSounds(&sounds);
    auto f = addFlags({300});
    f[0]->y = -240;
    EXPECT_FALSE(allied.checkFlagCapture(flags(), Soldier{.x = 290.0f, .previousX = 280.0f}));
    EXPECT_TRUE(out.log->plays.empty());
    EXPECT_TRUE(allied.checkFlagCapture(flags(), Soldier{.x = 301.0f, .previousX = 299.0f}));
    ASSERT_EQ(out.log->plays.size(), 1u);
    EXPECT_EQ(out.log->plays[0].sound, "sfx/flagcapture.wav");
    EXPECT_EQ(out.log->plays[0].position.x, 300.0f);
    EXPECT_EQ(out.log->plays[0].position.z, -240.0f);
    system.release();
}

TEST_F(FlagFixture, ReinforcementsWaitForTheTimerAndAFlag) {
    auto f = addFlags({1000});
    allied.reinforcementTimer = 2;
    EXPECT_EQ(allied.spawnReinforcements(1.5f, flags()), nullptr);
    EXPECT_EQ(allied.reinforcementTimer, 0.5f);
    // Timer out but no flag: nobody, and the timer is not rewound, so every frame tries.
    EXPECT_EQ(allied.spawnReinforcements(1.0f, flags()), nullptr);
    EXPECT_EQ(allied.spawnReinforcements(1.0f, flags()), nullptr);
    EXPECT_EQ(allied.reinforcementTimer, -1.5f);
    EXPECT_EQ(allied.soldierCount(), 0);
    f[0]->owner = &allied;
    EXPECT_NE(allied.spawnReinforcements(1.0f, flags()), nullptr);
    EXPECT_EQ(allied.soldierCount(), 2);
}

TEST_F(FlagFixture, AWaveBringsAtMostTwoWithinTheCapAndDrawsInOrder) {
    auto f = addFlags({1000});
    f[0]->owner = &allied;
    allied.maxSoldiers = 3;
    allied.reinforcementTimer = 0.5f;
    allied.reinforcementInterval = 800;
    std::srand(77);
    std::vector<int> r;
    for (int i = 0; i < 20; ++i)
        r.push_back(std::rand());
    std::srand(77);
    Soldier* last = allied.spawnReinforcements(1.0f, flags());
    ASSERT_EQ(allied.soldierCount(), 2);
    // Per soldier: class, then (when Artillery is taken) a redraw, then height, then side offset,
    // then the five draws of a new soldier.
    size_t k = 0;
    for (const Soldier& s : allied.soldiers) {
        int cls = r[k++] % 4;
        if (cls == Artillery && &s != &allied.soldiers.front() &&
            allied.soldiers.front().soldierClass == Artillery)
            cls = r[k++] % 3;
        int dy = r[k++] % 150;
        int dx = r[k++] % 300;
        EXPECT_EQ(s.soldierClass, cls);
        EXPECT_EQ(s.x, 1000.0f - 150 + dx);
        EXPECT_EQ(s.y, -100.0f - 450 + dy);
        EXPECT_TRUE(s.parachuting);
        k += 5;
    }
    EXPECT_EQ(last, &allied.soldiers.back());
    EXPECT_EQ(allied.reinforcementTimer, 800.0f - 50 + r[k] % 100);

    // Two alive with a cap of three: the next wave brings one.
    allied.reinforcementTimer = 0;
    Soldier* third = allied.spawnReinforcements(1.0f, flags());
    EXPECT_EQ(allied.soldierCount(), 3);
    EXPECT_EQ(third, &allied.soldiers.back());
    // Full: nobody comes, yet the timer is rewound.
    allied.reinforcementTimer = 0;
    EXPECT_EQ(allied.spawnReinforcements(1.0f, flags()), nullptr);
    EXPECT_EQ(allied.soldierCount(), 3);
    EXPECT_GT(allied.reinforcementTimer, 700.0f);
    // A dead soldier still counts until the draw removes him.
    allied.soldiers.front().dead = true;
    allied.reinforcementTimer = 0;
    EXPECT_EQ(allied.spawnReinforcements(1.0f, flags()), nullptr);
}

TEST_F(FlagFixture, OnlyOneArtillerySoldierComesByWave) {
    addFlags({1000})[0]->owner = &axis;
    axis.maxSoldiers = 400;
    for (int seed = 1; seed < 40; ++seed) {
        std::srand(seed);
        axis.reinforcementTimer = 0;
        axis.spawnReinforcements(1.0f, flags());
    }
    int artillery = 0;
    for (const Soldier& s : axis.soldiers)
        artillery += s.soldierClass == Artillery;
    EXPECT_EQ(axis.soldierCount(), 78);
    EXPECT_EQ(artillery, 1);
}

TEST_F(FlagFixture, ASideIsBeatenOnlyWithoutFlagAndSoldiers) {
    auto f = addFlags({1000});
    allied.updateRallyAndLead(flags());
    EXPECT_TRUE(allied.isBeaten());
    allied.addSoldier(10, -10);
    EXPECT_FALSE(allied.isBeaten());  // a soldier left: he can still take a flag
    allied.soldiers.front().dead = true;
    EXPECT_FALSE(allied.isBeaten());  // not until the draw removes him
    allied.removeDeadSoldiers(nullptr);
    EXPECT_TRUE(allied.isBeaten());
    f[0]->owner = &allied;
    allied.updateRallyAndLead(flags());
    EXPECT_FALSE(allied.isBeaten());  // a flag held: never beaten
}

TEST_F(FlagFixture, BattleStartSetsCapsIntervalsTimersAndFlags) {
    struct Case {
        Side player;
        Difficulty difficulty;
        int alliedMax, alliedInterval, axisMax, axisInterval;
    } cases[] = {
        {Side::Allied, Difficulty::Easy, 4, 750, 3, 800},
        {Side::Allied, Difficulty::Average, 3, 800, 3, 800},
        {Side::Allied, Difficulty::Hard, 3, 800, 4, 800},
        {Side::Axis, Difficulty::Easy, 3, 800, 4, 750},
        {Side::Axis, Difficulty::Average, 3, 800, 3, 800},
        {Side::Axis, Difficulty::Hard, 4, 800, 3, 800},
    };
    auto f = addFlags({100, 500, 900});
    for (const Case& c : cases) {
        for (world::Flag* flag : f)
            flag->owner = nullptr;
        allied.losses = axis.losses = 5;
        startBattle(allied, axis, c.player, c.difficulty, flags(), 2, 2);
        EXPECT_EQ(allied.maxSoldiers, c.alliedMax);
        EXPECT_EQ(allied.reinforcementInterval, static_cast<float>(c.alliedInterval));
        EXPECT_EQ(axis.maxSoldiers, c.axisMax);
        EXPECT_EQ(axis.reinforcementInterval, static_cast<float>(c.axisInterval));
        for (Army* army : {&allied, &axis}) {
            EXPECT_EQ(army->reinforcementTimer, 300.0f);
            EXPECT_EQ(army->losses, 0);
        }
        // Three flags and two each: the Axis, claiming second, takes the middle one back.
        EXPECT_EQ(f[0]->owner, &allied);
        EXPECT_EQ(f[1]->owner, &axis);
        EXPECT_EQ(f[2]->owner, &axis);
    }
}

TEST(ArtilleryZones, StrikeTimersRunDownAndRestartWithTheirDraws) {
    world::MapObjects map;
    Army allied;
    std::srand(5);
    world::ArtilleryZone* a = map.addZone(100, -50);
    world::ArtilleryZone* b = map.addZone(900, -50);
    a->strikeTimer = 1.5f;
    b->strikeTimer = 40;
    std::srand(11);
    int r0 = std::rand();
    int r1 = std::rand();
    static_cast<void>(r0);
    std::srand(11);
    updateArtilleryZones(map.firstZone(), 2.0f, allied);
    EXPECT_EQ(a->strikeTimer, static_cast<float>(r1 % 50 + 100));
    EXPECT_EQ(b->strikeTimer, 38.0f);
}

}  // namespace
}  // namespace battle
