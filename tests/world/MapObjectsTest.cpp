/*
 * Tests the pick boxes for map images, the doubly linked flag and zone lists of MapObjects,
 * settling objects onto terrain, and the deferred deletion of OverlayList. The boxes use integer
 * halves of the image size and strict edges. settleOnGround is checked with the same cases for
 * flags and zones.
 */
#include "world/MapObjects.h"

#include <gtest/gtest.h>

#include "world/Overlays.h"
#include "world/Terrain.h"

namespace world {
namespace {

// 33 / 2 is 16 in integer division, so the centred box spans x from 84 to 116 exclusive, and 20 /
// 2 = 10 gives y from 40 to 60.
TEST(PickBoxes, IntegerHalvesAndStrictEdges) {
    struct Case {
        const char* what;
        float px, py;
        bool inside;
    };
    // A centred 33 x 20 image at (100, 50): hw = 16, hh = 10.
    const Case centred[] = {
        {"centre", 100, 50, true},
        {"just inside left", 84.5f, 50, true},
        {"left edge", 84, 50, false},
        {"right edge", 116, 50, false},
        {"just inside right", 115.9f, 50, true},
        {"top edge", 100, 40, false},
        {"bottom edge", 100, 60, false},
        {"just inside bottom", 100, 59.9f, true},
    };
    for (const Case& c : centred) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(insideCentredBox(c.px, c.py, 100, 50, 33, 20), c.inside);
    }
    // A 33 x 64 image standing on (100, 50): x within 16 of the pole, y strictly between 64 above
    // the foot and the foot.
    const Case standing[] = {
        {"the point itself", 100, 50, false}, {"just above the foot", 100, 49.9f, true},
        {"top edge", 100, -14, false},        {"just below the top", 100, -13.9f, true},
        {"left edge", 84, 20, false},         {"just inside left", 84.1f, 20, true},
        {"right edge", 116, 20, false},
    };
    // The width is halved as before, but the height runs in full up from the foot: 50 - 64 = -14
    // is the top edge.
    for (const Case& c : standing) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(insideStandingBox(c.px, c.py, 100, 50, 33, 64), c.inside);
    }
}

TEST(MapObjects, ListsKeepOrderAndRemoveAnyNode) {
    MapObjects objects;
    Flag* a = objects.addFlag(1, 2);
    Flag* b = objects.addFlag(3, 4);
    Flag* c = objects.addFlag(5, 6);
    // A newly added flag starts with no owner.
    EXPECT_EQ(a->owner, nullptr);
    // Removing the middle flag links a and c directly.
    objects.removeFlag(b);
    EXPECT_EQ(objects.firstFlag(), a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->previous, a);
    // Removing the tail moves the list's last node back to a, and removing the only node empties
    // both ends.
    objects.removeFlag(c);
    EXPECT_EQ(objects.flags().last(), a);
    objects.removeFlag(a);
    EXPECT_EQ(objects.firstFlag(), nullptr);
    EXPECT_EQ(objects.flags().last(), nullptr);

    // Each new zone's strikeTimer must be a whole number from 0 to 99.
    for (int i = 0; i < 50; ++i) {
        const float timer = objects.addZone(0, 0)->strikeTimer;
        ASSERT_TRUE(timer >= 0 && timer < 100 && timer == static_cast<int>(timer));
    }
    objects.addFlag(0, 0);
    // clear empties both the flag and the zone list.
    objects.clear();
    EXPECT_EQ(objects.flagCount(), 0);
    EXPECT_EQ(objects.zoneCount(), 0);
}

TEST(MapObjects, SettleOnGround) {
    Terrain terrain;
    // A fake polygon (drawn behind, never walked on) still stops a placed object.
    TerrainPolygon* p = terrain.addPolygon(terrain.addVertex(0, -20), terrain.addVertex(100, -20),
                                           terrain.addVertex(0, 10), 0);
    // The fake state does not keep a placed object from stopping inside this polygon.
    p->state = kStateFake;
    MapObjects objects;
    struct Case {
        const char* what;
        float x, y, settled;
    };
    // The expected values fit a fall in steps of 2: from -40 twenty steps end on 0, and from -41
    // the steps pass -1 and stop at 1. Over the polygon, whose top is y = -20 at x = 20, they stop
    // at -19.
    const Case cases[] = {
        {"below the ground line stays", 500, 10, 10},
        {"over empty space falls to 0", 500, -40, 0},
        {"odd start falls past 0 by the last step", 500, -41, 1},
        {"over the polygon stops in it", 20, -41, -19},
        {"already inside stays", 20, -10, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case adds new objects, and the earlier ones stay in the lists.
        Flag* flag = objects.addFlag(c.x, c.y);
        MapObjects::settleOnGround(*flag, terrain);
        EXPECT_FLOAT_EQ(flag->y, c.settled);
        ArtilleryZone* zone = objects.addZone(c.x, c.y);
        MapObjects::settleOnGround(*zone, terrain);
        EXPECT_FLOAT_EQ(zone->y, c.settled);
    }
}

// Setting deleted does not unlink a node; sweepDeleted unlinks every marked node, leaving b alone
// with null links.
TEST(OverlayList, DeletedNodesStayCountedUntilSwept) {
    OverlayList list;
    Overlay* a = list.add(1, 1, 0, 0xFFFFFFFFu);
    Overlay* b = list.add(2, 2, 5, 0x80FFFFFFu);
    Overlay* c = list.add(3, 3, 15, 0xFFFFFFFFu);
    // A new overlay starts unrotated and not marked deleted.
    EXPECT_EQ(b->rotation, 0.0f);
    EXPECT_FALSE(b->deleted);
    a->deleted = true;
    c->deleted = true;
    EXPECT_EQ(list.count(), 3);
    list.sweepDeleted();
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.first(), b);
    EXPECT_EQ(list.last(), b);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->previous, nullptr);
}

}  // namespace
}  // namespace world
