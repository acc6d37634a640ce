/*
 * Tests battle::Army: soldier creation and its random draws, class constants, the choice of lead
 * soldier and nearest enemy, front strength, and removal of dead soldiers with the clearing of
 * pointers to them. TwoArmies links two armies as opponents so choices that look across to the
 * other side can work. As the expectations show, Allied soldiers count as forward at larger x and
 * Axis soldiers at smaller x.
 */
#include "battle/Army.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/BattleField.h"

namespace battle {
namespace {

TEST(Army, StartsWithItsDefaults) {
    Army army;
    EXPECT_EQ(army.teamColour, 0xFFFFFFFFu);
    EXPECT_EQ(army.reinforcementTimer, 100.0f);
    EXPECT_EQ(army.reinforcementInterval, 800.0f);
    EXPECT_EQ(army.maxSoldiers, 3);
    EXPECT_EQ(army.soldierCount(), 0);
    EXPECT_EQ(army.leadSoldier, nullptr);
    EXPECT_EQ(army.nearestEnemy, nullptr);
}

TEST(Army, AddSoldierDrawsItsRandomStartInOrder) {
    // Reseeding replays the same sequence, so the five values addSoldier draws can be predicted.
    // They go to missCount, parachuteSway, mortarAimOffset, mood and aimJitter, in that order.
    std::srand(1234);
    int r[5];
    for (int& v : r)
        v = std::rand();
    std::srand(1234);
    Army army;
    Soldier& s = army.addSoldier(120.5f, -700.0f);
    EXPECT_EQ(s.x, 120.5f);
    EXPECT_EQ(s.y, -700.0f);
    EXPECT_EQ(s.walkFrame, 7);
    EXPECT_EQ(s.health, 3);
    EXPECT_TRUE(s.parachuting);
    EXPECT_EQ(s.dropFade, 0.0f);
    EXPECT_EQ(s.missCount, r[0] % 4);
    EXPECT_EQ(s.parachuteSway, static_cast<float>(r[1] % 5));
    EXPECT_EQ(s.mortarAimOffset, static_cast<float>(50 - r[2] % 100));
    EXPECT_EQ(s.mood, r[3] % 6);
    EXPECT_EQ(s.moodTimer, 15.0f);
    // r % 130 - 65 keeps the jitter within -65..64.
    EXPECT_EQ(s.aimJitter, r[4] % 130 - 65);
    EXPECT_FALSE(s.dead);
    EXPECT_EQ(army.soldierCount(), 1);
    EXPECT_EQ(&army.soldiers.back(), &s);
}

TEST(Army, ApplyClassSetsTheClassConstants) {
    struct Case {
        int cls;
        float walkSpeed, fireInterval;
        int grenades;
    } cases[] = {
        {Assault, 2.25f, 20, 2}, {Recon, 2.8f, 30, 2}, {Support, 1.65f, 15, 1}, {Artillery, 2.15f, 20, 0}};
    for (const Case& c : cases) {
        Soldier s;
        // applyClass returns the same soldier it was given, so calls can be chained.
        Soldier& r = applyClass(s, c.cls);
        EXPECT_EQ(&r, &s);
        EXPECT_EQ(s.soldierClass, c.cls);
        EXPECT_EQ(s.walkSpeed, c.walkSpeed);
        EXPECT_EQ(s.fireInterval, c.fireInterval);
        EXPECT_EQ(s.grenades, c.grenades);
    }
}

// Two armies linked as opponents, soldiers placed by x.
struct TwoArmies {
    Army allied, axis;
    TwoArmies() { faceEachOther(allied, axis); }
    // Soldiers placed here get y -100 unless told otherwise, so x alone decides distances in most
    // tests.
    static Soldier& put(Army& a, float x, int cls = Assault, float y = -100.0f) {
        Soldier& s = a.addSoldier(x, y);
        applyClass(s, cls);
        return s;
    }
};

TEST(Army, LeadAndNearestEnemyLookForwardAndKeepTheEarlierOnTies) {
    TwoArmies t;
    Soldier& a1 = TwoArmies::put(t.allied, 300);
    Soldier& a2 = TwoArmies::put(t.allied, 500);
    TwoArmies::put(t.allied, 500);  // tie: the earlier stays
    TwoArmies::put(t.allied, 100);
    Soldier& x1 = TwoArmies::put(t.axis, 900);
    TwoArmies::put(t.axis, 900);
    Soldier& x3 = TwoArmies::put(t.axis, 1200);

    t.allied.chooseLeadSoldier();
    t.axis.chooseLeadSoldier();
    // The Allied lead has the highest x, 500, and of the two at 500 the earlier one is kept. The
    // Axis lead has the lowest x, 900.
    EXPECT_EQ(t.allied.leadSoldier, &a2);
    EXPECT_EQ(t.axis.leadSoldier, &x1);

    t.allied.chooseNearestEnemy(t.axis);
    t.axis.chooseNearestEnemy(t.allied);
    EXPECT_EQ(t.allied.nearestEnemy, &x1);  // the Axis soldier farthest toward the Allied side
    EXPECT_EQ(t.axis.nearestEnemy, &a2);

    // Dead and parachuting soldiers count like any other until they are removed.
    x3.x = 50;
    x3.dead = true;
    a1.x = 2000;
    t.allied.chooseNearestEnemy(t.axis);
    t.allied.chooseLeadSoldier();
    EXPECT_EQ(t.allied.nearestEnemy, &x3);
    EXPECT_EQ(t.allied.leadSoldier, &a1);
}

TEST(Army, NoSoldiersMeansNoLeadNoEnemyAndNoStrength) {
    TwoArmies t;
    TwoArmies::put(t.allied, 300);
    t.axis.chooseLeadSoldier();
    t.allied.chooseNearestEnemy(t.axis);
    EXPECT_EQ(t.axis.leadSoldier, nullptr);
    EXPECT_EQ(t.allied.nearestEnemy, nullptr);
    // frontStrength is overwritten with 0 when there is no nearest enemy to measure around.
    t.allied.frontStrength = 7;
    EXPECT_EQ(t.allied.measureFrontStrength(), 0);
    EXPECT_EQ(t.allied.frontStrength, 0);
}

TEST(Army, FrontStrengthCountsHealthWithin600AndArtilleryAsOne) {
    TwoArmies t;
    Soldier& enemy = TwoArmies::put(t.axis, 1000);
    TwoArmies::put(t.allied, 401);                             // 599 away: health 3
    TwoArmies::put(t.allied, 400);                             // exactly 600: out
    TwoArmies::put(t.allied, 900, Artillery);                  // 1
    TwoArmies::put(t.allied, 1000, Assault, -500).health = 2;  // straight above, 400 away
    TwoArmies::put(t.allied, 1000, Recon, -700);               // 600 above: out
    t.allied.chooseNearestEnemy(t.axis);
    ASSERT_EQ(t.allied.nearestEnemy, &enemy);
    // Only soldiers strictly closer than 600 to the nearest enemy count. Each adds its health,
    // except artillery, which adds 1 however healthy it is, giving 3 + 1 + 2.
    EXPECT_EQ(t.allied.measureFrontStrength(), 3 + 1 + 2);
    EXPECT_EQ(t.allied.frontStrength, 6);
}

TEST(Army, RemovingTheDeadCountsLossesAndClearsEveryReference) {
    TwoArmies t;
    Soldier& a1 = TwoArmies::put(t.allied, 300);
    Soldier& a2 = TwoArmies::put(t.allied, 500);
    Soldier& a3 = TwoArmies::put(t.allied, 200);
    TwoArmies::put(t.axis, 900);
    t.allied.chooseLeadSoldier();
    t.axis.chooseNearestEnemy(t.allied);
    ASSERT_EQ(t.allied.leadSoldier, &a2);
    ASSERT_EQ(t.axis.nearestEnemy, &a2);

    a2.dead = true;
    a3.dead = true;
    // The result is false here because the soldier passed in survived; in these cases it is true
    // only in the call that removes that soldier.
    EXPECT_FALSE(t.allied.removeDeadSoldiers(&a1));
    EXPECT_EQ(t.allied.soldierCount(), 1);
    EXPECT_EQ(&t.allied.soldiers.front(), &a1);
    EXPECT_EQ(t.allied.losses, 2);
    // Removing a2 clears both this army's lead and the opponent's nearestEnemy, since both pointed
    // at it.
    EXPECT_EQ(t.allied.leadSoldier, nullptr);
    EXPECT_EQ(t.axis.nearestEnemy, nullptr);
    // So the Allied strength measured around the Axis choice is 0 until the Axis chooses again.
    EXPECT_EQ(t.axis.measureFrontStrength(), 0);

    a1.dead = true;
    EXPECT_TRUE(t.allied.removeDeadSoldiers(&a1));
    EXPECT_EQ(t.allied.soldierCount(), 0);
    EXPECT_EQ(t.allied.losses, 3);
    // Nothing left to remove: no loss, no report.
    EXPECT_FALSE(t.allied.removeDeadSoldiers(nullptr));
    EXPECT_EQ(t.allied.losses, 3);
}

TEST(Army, ClearSoldiersForgetsThemWithoutCountingLosses) {
    TwoArmies t;
    TwoArmies::put(t.allied, 300);
    TwoArmies::put(t.axis, 900);
    t.allied.chooseLeadSoldier();
    t.allied.chooseNearestEnemy(t.axis);
    t.axis.chooseNearestEnemy(t.allied);
    t.allied.clearSoldiers();
    EXPECT_EQ(t.allied.soldierCount(), 0);
    // clearSoldiers adds nothing to losses, unlike removeDeadSoldiers, and clears only pointers
    // into this army's soldiers.
    EXPECT_EQ(t.allied.losses, 0);
    EXPECT_EQ(t.allied.leadSoldier, nullptr);
    EXPECT_EQ(t.axis.nearestEnemy, nullptr);
    EXPECT_NE(t.allied.nearestEnemy, nullptr);  // the Axis soldier is still there
}

}  // namespace
}  // namespace battle
