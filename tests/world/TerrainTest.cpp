#include "world/Terrain.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(t.firstPolygon()->contains(0, 5));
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
