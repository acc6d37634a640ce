#include "world/Terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace world {
namespace {

struct Corner {
    float x, y;
};

TerrainPolygon* addTriangle(Terrain& t, Corner a, Corner b, Corner c, int state = kStateSolid) {
    TerrainPolygon* p = t.addPolygon(t.addVertex(a.x, a.y), t.addVertex(b.x, b.y), t.addVertex(c.x, c.y), 0);
    p->state = state;
    return p;
}

TEST(TerrainPoint, EdgeCountsOnlyForOneTurnOfTheFirstTwoEdges) {
    // The hypotenuse point (5, 5) lies inside the box of both triangles; whether it is inside
    // depends on the turn of the first two edges.
    Terrain cw;
    addTriangle(cw, {0, 0}, {10, 0}, {0, 10});  // cross = +100
    Terrain ccw;
    addTriangle(ccw, {0, 0}, {0, 10}, {10, 0});  // cross = -100
    EXPECT_NE(cw.findPolygonAt(5, 5, true), nullptr);
    EXPECT_EQ(ccw.findPolygonAt(5, 5, true), nullptr);
    // Interior points count either way; outside points never.
    EXPECT_NE(cw.findPolygonAt(2, 2, true), nullptr);
    EXPECT_NE(ccw.findPolygonAt(2, 2, true), nullptr);
    EXPECT_EQ(cw.findPolygonAt(8, 8, true), nullptr);
    EXPECT_EQ(ccw.findPolygonAt(8, 8, true), nullptr);
}

TEST(TerrainPoint, BoundingBoxIsStrict) {
    Terrain t;
    addTriangle(t, {0, 0}, {10, 0}, {0, 10});
    // On the box edges the triangle test alone would accept these points.
    EXPECT_TRUE(t.firstPolygon()->pointInTriangle(0, 5));
    EXPECT_EQ(t.findPolygonAt(0, 5, true), nullptr);
    EXPECT_EQ(t.findPolygonAt(5, 0, true), nullptr);
    EXPECT_NE(t.findPolygonAt(0.001f, 5, true), nullptr);
}

TEST(TerrainPoint, LaterPolygonWinsAndEmptyTerrainFindsNothing) {
    Terrain t;
    EXPECT_EQ(t.findPolygonAt(5, 5, false), nullptr);
    EXPECT_EQ(t.segmentHitsTerrain(0, 0, 10, 10, false), nullptr);
    addTriangle(t, {0, 0}, {20, 0}, {0, 20});
    TerrainPolygon* later = addTriangle(t, {0, 0}, {20, 0}, {0, 20});
    addTriangle(t, {100, 100}, {120, 100}, {100, 120});
    EXPECT_EQ(t.findPolygonAt(5, 5, true), later);
    EXPECT_EQ(t.findAnyPolygonAt(5, 5), later);
}

TEST(TerrainQueries, StateFilters) {
    struct Case {
        int state;
        bool solidOnly;
        bool counts;
    };
    const Case cases[] = {
        {kStateFake, false, false}, {kStateFake, true, false},   {kStateSolid, false, true},
        {kStateSolid, true, true},  {kStateHollow, false, true}, {kStateHollow, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " solidOnly " << c.solidOnly);
        Terrain t;
        TerrainPolygon* p = addTriangle(t, {0, 0}, {20, 0}, {0, 20}, c.state);
        EXPECT_EQ(t.findPolygonAt(5, 5, c.solidOnly), c.counts ? p : nullptr);
        EXPECT_EQ(t.segmentHitsTerrain(5, -10, 5, 5, c.solidOnly), c.counts ? p : nullptr);
        // The editor's pick sees every layer.
        EXPECT_EQ(t.findAnyPolygonAt(5, 5), p);
    }
}

TEST(TerrainSegment, FirstCrossedPolygonWinsAndInnerSegmentsDoNotCount) {
    Terrain t;
    TerrainPolygon* far = addTriangle(t, {100, 0}, {120, 0}, {100, 20});
    TerrainPolygon* earlier = addTriangle(t, {0, 0}, {20, 0}, {0, 20});
    addTriangle(t, {0, 0}, {20, 0}, {0, 20});
    // A shot from above into both overlapping triangles returns the earlier one.
    EXPECT_EQ(t.segmentHitsTerrain(5, -10, 5, 5, false), earlier);
    // A segment wholly inside a triangle crosses no edge.
    EXPECT_EQ(t.segmentHitsTerrain(2, 2, 6, 6, false), nullptr);
    // A segment that passes beside everything.
    EXPECT_EQ(t.segmentHitsTerrain(50, -10, 50, 30, false), nullptr);
    EXPECT_EQ(t.segmentHitsTerrain(90, 5, 130, 5, false), far);
}

TEST(TerrainSegment, LineCrossingWithTheVerticalNudge) {
    struct Case {
        const char* what;
        TerrainLine a, b;
        bool cross;
    };
    const Case cases[] = {
        {"vertical lines on one x meet", makeLine(10, 0, 10, 10), makeLine(10, -5, 10, 20), true},
        {"vertical lines apart", makeLine(10, 0, 10, 10), makeLine(30, 0, 30, 10), false},
        {"horizontal lines never cross", makeLine(0, 5, 10, 5), makeLine(0, 5, 20, 5), false},
        {"diagonals crossing", makeLine(0, 0, 10, 10), makeLine(0, 10, 10, 0), true},
        {"diagonals meeting at an end", makeLine(0, 0, 10, 10), makeLine(10, 10, 20, 0), true},
        {"crossing outside the spans", makeLine(0, 0, 1, 1), makeLine(5, 0, 6, -1), false},
        {"vertical through a horizontal", makeLine(5, -10, 5, 10), makeLine(0, 0, 10, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linesCross(c.a, c.b), c.cross);
    }
    // The nudge moves the first point 0.01 to the right.
    const TerrainLine v = makeLine(10, 0, 10, 10);
    EXPECT_FLOAT_EQ(v.xMin, 10.0f);
    EXPECT_FLOAT_EQ(v.xMax, 10.01f);
}

TEST(TerrainLists, PositionsAndRemoval) {
    Terrain t;
    TerrainVertex* a = t.addVertex(0, 0);
    TerrainVertex* b = t.addVertex(10, 0);
    TerrainVertex* c = t.addVertex(0, 10);
    TerrainVertex* d = t.addVertex(10, 10);
    EXPECT_EQ(a->colour, 0xFFFFFFFFu);
    EXPECT_EQ(t.vertexAt(0), nullptr);
    EXPECT_EQ(t.vertexAt(-1), nullptr);
    EXPECT_EQ(t.vertexAt(1), a);
    EXPECT_EQ(t.vertexAt(4), d);
    EXPECT_EQ(t.vertexAt(5), nullptr);
    EXPECT_EQ(t.vertexPosition(c), 3);
    Terrain other;
    EXPECT_EQ(t.vertexPosition(other.addVertex(0, 0)), -1);

    TerrainPolygon* p1 = t.addPolygon(a, b, c, 1);
    TerrainPolygon* p2 = t.addPolygon(b, d, c, 2);
    t.addPolygon(a, b, d, 0);
    EXPECT_EQ(p1->state, kStateSolid);
    EXPECT_FALSE(p1->grass);
    t.removePolygonsUsing(a);
    EXPECT_EQ(t.polygonCount(), 1);
    EXPECT_EQ(t.firstPolygon(), p2);
    t.removeVertex(a);
    EXPECT_EQ(t.vertexCount(), 3);
    EXPECT_EQ(t.vertexAt(1), b);
    t.clear();
    EXPECT_EQ(t.vertexCount(), 0);
    EXPECT_EQ(t.polygonCount(), 0);
}

TEST(TerrainLists, ExtremesKeepTheTruncatedRunningValue) {
    Terrain t;
    // 0.5 is smaller than 0.9 but not smaller than the kept whole number 0.
    TerrainVertex* a = t.addVertex(0.9f, 0.0f);
    TerrainVertex* b = t.addVertex(0.5f, 10.0f);
    TerrainVertex* c = t.addVertex(20.0f, 5.0f);
    TerrainPolygon* p = t.addPolygon(a, b, c, 0);
    EXPECT_EQ(p->leftmost, a);
    EXPECT_EQ(p->rightmost, c);
    EXPECT_EQ(p->topmost, a);
    EXPECT_EQ(p->bottommost, b);
    EXPECT_EQ(p->middle, c);

    // After a move the editor refreshes the polygons of the vertex.
    c->y = -5.0f;
    t.refreshPolygonsOf(c);
    EXPECT_EQ(p->topmost, c);
    EXPECT_EQ(p->middle, a);
}

TEST(TerrainLists, NearestVertexAndExtents) {
    Terrain t;
    EXPECT_EQ(t.updateMaxX(), nullptr);
    t.addVertex(-50, 10);
    EXPECT_EQ(t.updateMaxX(), nullptr);
    EXPECT_FLOAT_EQ(t.maxX, 0.0f);
    TerrainVertex* right = t.addVertex(300, -40);
    TerrainVertex* top = t.addVertex(100, -80);
    TerrainVertex* close = t.addVertex(103, -80);
    EXPECT_EQ(t.updateMaxX(), right);
    EXPECT_FLOAT_EQ(t.maxX, 300.0f);
    EXPECT_EQ(t.updateMinY(), top);  // the later vertex at the same y does not replace it
    EXPECT_FLOAT_EQ(t.minY, -80.0f);
    // Strictly within the radius; the last vertex in the list wins.
    EXPECT_EQ(t.findVertexNear(101, -80, 5), close);
    EXPECT_EQ(t.findVertexNear(98, -80, 2), nullptr);
    EXPECT_EQ(t.findVertexNear(97, -80, 3.0001f), top);
}

TEST(TerrainView, StrictBounds) {
    Terrain t;
    t.viewWidth = 640;
    t.viewHeight = 480;
    EXPECT_TRUE(t.isInView(101, 51, 100, 50));
    EXPECT_FALSE(t.isInView(100, 51, 100, 50));
    EXPECT_FALSE(t.isInView(740, 51, 100, 50));
    EXPECT_TRUE(t.isInView(739.5f, 529.5f, 100, 50));
    EXPECT_FALSE(t.isInView(200, 530, 100, 50));
}

}  // namespace
}  // namespace world

namespace world {
namespace {

// Two copies of the same battlefield: in `walked` a fake polygon with an endless corner (which no
// query counts, far below the others) stops the column lookup, so its queries walk the whole
// list. Both must always give the same answers.
struct TwinTerrains {
    Terrain indexed, walked;

    void add(float x0, float y0, float x1, float y1, float x2, float y2, int state) {
        for (Terrain* t : {&indexed, &walked}) {
            TerrainPolygon* p =
                t->addPolygon(t->addVertex(x0, y0), t->addVertex(x1, y1), t->addVertex(x2, y2), 0);
            p->state = state;
        }
    }
    void stopColumns() {
        TerrainPolygon* p = walked.addPolygon(walked.addVertex(0, 1e6f), walked.addVertex(INFINITY, 1e6f),
                                              walked.addVertex(0, 2e6f), 0);
        p->state = kStateFake;
    }
    // Position in the list without the stopper, 0 for none, so the copies' answers compare.
    static int position(const Terrain& t, const TerrainPolygon* p) {
        int i = 1;
        for (const TerrainPolygon& q : t.polygons()) {
            if (&q == p)
                return i;
            i += std::isinf(q.vertex[1]->x) ? 0 : 1;  // the stopper is not counted
        }
        return p ? -1 : 0;
    }
    int point(Terrain& t, float x, float y, int mode) {
        return position(t, mode == 2 ? t.findAnyPolygonAt(x, y) : t.findPolygonAt(x, y, mode == 1));
    }
    int segment(Terrain& t, float x1, float y1, float x2, float y2, bool solidOnly) {
        return position(t, t.segmentHitsTerrain(x1, y1, x2, y2, solidOnly));
    }
};

TEST(TerrainLookup, ColumnsGiveTheSameAnswersAsWalkingEveryPolygonThroughEdits) {
    std::srand(3);
    auto coordinate = [](int range) {
        return static_cast<float>(std::rand() % range) + static_cast<float>(std::rand() % 4) * 0.25f;
    };
    TwinTerrains twins;
    // Overlapping triangles of every state, a 20,000 px wide one among them, shared whole-number x.
    for (int i = 0; i < 300; ++i) {
        const float x = coordinate(6000), y = -coordinate(800);
        twins.add(x, y, x + coordinate(300), y, x + coordinate(300), y + coordinate(300), i % 3);
    }
    twins.add(-10000, -50, 10000, -50, 0, 0, kStateSolid);
    twins.stopColumns();
    auto compare = [&](const char* stage) {
        int hits = 0;
        for (int i = 0; i < 3000; ++i) {
            // Whole-number points hit shared x coordinates and column borders.
            const float x = i % 2 ? coordinate(6400) - 200.0f : static_cast<float>(std::rand() % 6400 - 200);
            const float y = -coordinate(900);
            for (int mode = 0; mode < 3; ++mode)
                ASSERT_EQ(twins.point(twins.indexed, x, y, mode), twins.point(twins.walked, x, y, mode))
                    << stage << x << ',' << y;
            // Segments from a few pixels to a whole battlefield long, some vertical.
            const float length =
                static_cast<float>(std::rand() % 4 == 0 ? std::rand() % 7000 : std::rand() % 40);
            const float x2 = i % 7 == 0 ? x : x + length - coordinate(2) * length;
            const float y2 = y + coordinate(200) - 100.0f;
            for (bool solidOnly : {false, true}) {
                const int expected = twins.segment(twins.walked, x, y, x2, y2, solidOnly);
                ASSERT_EQ(twins.segment(twins.indexed, x, y, x2, y2, solidOnly), expected)
                    << stage << x << ',' << y << " to " << x2 << ',' << y2;
                hits += expected ? 1 : 0;
            }
        }
        EXPECT_GT(hits, 500) << stage;  // the segments do meet the terrain
    };
    compare("built: ");
    // Moving a vertex (with the refresh its mover owes), removing polygons and adding one must
    // not leave the columns behind.
    for (Terrain* t : {&twins.indexed, &twins.walked}) {
        TerrainVertex* moved = t->firstPolygon()->next->vertex[1];
        moved->x += 700.0f;
        t->refreshPolygonsOf(moved);
    }
    compare("moved: ");
    for (Terrain* t : {&twins.indexed, &twins.walked})
        t->removePolygon(t->firstPolygon()->next->next);
    compare("removed: ");
    for (Terrain* t : {&twins.indexed, &twins.walked})
        t->removePolygonsUsing(t->vertexAt(40));
    compare("removed by vertex: ");
    twins.add(100, -900, 6000, -900, 100, 0, kStateHollow);
    compare("grown: ");
    // Points and segments outside every polygon, and not a number, find nothing.
    for (float x : {-20000.0f, 30000.0f, std::nanf("")}) {
        EXPECT_EQ(twins.indexed.findPolygonAt(x, -10.0f, false), nullptr);
        EXPECT_EQ(twins.indexed.segmentHitsTerrain(x, -10.0f, x + 5.0f, -10.0f, false), nullptr);
    }
}

}  // namespace
}  // namespace world
