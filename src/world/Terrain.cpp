#include "world/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "world/Numbers.h"

namespace world {
namespace {

// State filter shared by the point and segment queries: fake polygons never count, and
// standing questions see only solid ones.
bool counts(const TerrainPolygon& polygon, bool solidOnly) {
    if (polygon.state == kStateFake)
        return false;
    if (solidOnly && polygon.state != kStateSolid)
        return false;
    return true;
}

bool inStrictBox(const TerrainPolygon& p, float x, float y) {
    return p.leftmost->x < x && x < p.rightmost->x && p.topmost->y < y && y < p.bottommost->y;
}

// The lowest and highest of three corner coordinates; endless both ways when one is not a number,
// since no comparison with that corner holds and so none may rule the polygon out.
std::pair<float, float> cornerRange(float a, float b, float c) {
    if (std::isnan(a) || std::isnan(b) || std::isnan(c))
        return {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    return {std::min({a, b, c}), std::max({a, b, c})};
}

bool usesVertex(const TerrainPolygon& p, const TerrainVertex* v) {
    return p.vertex[0] == v || p.vertex[1] == v || p.vertex[2] == v;
}

}  // namespace

void TerrainPolygon::computeExtremes() {
    // The running extreme is kept as a truncated integer, so a later corner only wins when it
    // lies beyond that whole number.
    leftmost = rightmost = topmost = bottommost = vertex[0];
    int left = truncToInt(vertex[0]->x);
    int right = left;
    int top = truncToInt(vertex[0]->y);
    int bottom = top;
    for (int i = 1; i < 3; ++i) {
        TerrainVertex* v = vertex[i];
        if (v->x < static_cast<float>(left)) {
            leftmost = v;
            left = truncToInt(v->x);
        }
        if (v->x > static_cast<float>(right)) {
            rightmost = v;
            right = truncToInt(v->x);
        }
        if (v->y < static_cast<float>(top)) {
            topmost = v;
            top = truncToInt(v->y);
        }
        if (v->y > static_cast<float>(bottom)) {
            bottommost = v;
            bottom = truncToInt(v->y);
        }
    }
    middle = vertex[0];
    for (TerrainVertex* v : vertex) {
        if (v != topmost && v != bottommost)
            middle = v;
    }
}

TriangleTest TriangleTest::of(const TerrainPolygon& p) {
    const TerrainVertex& a = *p.vertex[0];
    const TerrainVertex& b = *p.vertex[1];
    const TerrainVertex& c = *p.vertex[2];
    // The first two edges are whole pixels; their turn decides which side counts as inside.
    const int e1x = truncToInt(b.x - a.x);
    const int e1y = truncToInt(b.y - a.y);
    const int e2x = truncToInt(c.x - b.x);
    const int e2y = truncToInt(c.y - b.y);
    const std::int64_t cross = static_cast<std::int64_t>(e1x) * e2y - static_cast<std::int64_t>(e1y) * e2x;
    return {a.x,
            a.y,
            b.x,
            b.y,
            c.x,
            c.y,
            static_cast<float>(e1x),
            static_cast<float>(e1y),
            static_cast<float>(e2x),
            static_cast<float>(e2y),
            a.x - c.x,
            a.y - c.y,
            cross < 0};
}

bool TerrainPolygon::pointInTriangle(float px, float py) const {
    return TriangleTest::of(*this).holds(px, py);
}

TerrainLine makeLine(float xa, float ya, float xb, float yb) {
    // A vertical line becomes a very steep one, so vertical edges still meet other lines.
    if (xa == xb)
        xa = static_cast<float>(xa + 0.01);
    TerrainLine line;
    line.slope = (yb - ya) / (xb - xa);
    line.intercept = ya - xa * line.slope;
    line.xMin = xa < xb ? xa : xb;
    line.xMax = xa < xb ? xb : xa;
    return line;
}

bool linesCross(const TerrainLine& l1, const TerrainLine& l2) {
    if (l1.slope == l2.slope)
        return false;
    const float x = (l2.intercept - l1.intercept) / (l1.slope - l2.slope);
    return l1.xMin <= x && x <= l1.xMax && l2.xMin <= x && x <= l2.xMax;
}

TerrainVertex* Terrain::addVertex(float x, float y) {
    auto vertex = std::make_unique<TerrainVertex>();
    vertex->x = x;
    vertex->y = y;
    return vertices_.append(std::move(vertex));
}

TerrainPolygon* Terrain::addPolygon(TerrainVertex* v0, TerrainVertex* v1, TerrainVertex* v2,
                                    int textureSlot) {
    auto polygon = std::make_unique<TerrainPolygon>();
    polygon->vertex[0] = v0;
    polygon->vertex[1] = v1;
    polygon->vertex[2] = v2;
    polygon->textureSlot = textureSlot;
    polygon->computeExtremes();
    columnsValid_ = false;
    return polygons_.append(std::move(polygon));
}

void Terrain::clear() {
    vertices_.clear();
    polygons_.clear();
    columnsValid_ = false;
}

int Terrain::vertexPosition(const TerrainVertex* vertex) const {
    int position = 1;
    for (const TerrainVertex& v : vertices_) {
        if (&v == vertex)
            return position;
        ++position;
    }
    return -1;
}

TerrainVertex* Terrain::vertexAt(int position) const {
    if (position < 1)
        return nullptr;
    TerrainVertex* v = vertices_.first();
    for (int i = 1; v && i < position; ++i)
        v = v->next;
    return v;
}

void Terrain::removePolygonsUsing(const TerrainVertex* vertex) {
    TerrainPolygon* p = polygons_.first();
    while (p) {
        TerrainPolygon* next = p->next;
        if (usesVertex(*p, vertex))
            polygons_.remove(p);
        p = next;
    }
    columnsValid_ = false;
}

void Terrain::refreshPolygonsOf(const TerrainVertex* vertex) {
    for (TerrainPolygon& p : polygons_) {
        if (usesVertex(p, vertex))
            p.computeExtremes();
    }
    columnsValid_ = false;
}

TerrainVertex* Terrain::findVertexNear(float x, float y, float radius) const {
    TerrainVertex* found = nullptr;
    for (TerrainVertex& v : vertices_) {
        const float dx = v.x - x;
        const float dy = v.y - y;
        if (std::sqrt(dx * dx + dy * dy) < radius)
            found = &v;
    }
    return found;
}

TerrainVertex* Terrain::updateMaxX() {
    TerrainVertex* found = nullptr;
    maxX = 0.0f;
    for (TerrainVertex& v : vertices_) {
        if (v.x > maxX) {
            maxX = v.x;
            found = &v;
        }
    }
    return found;
}

TerrainVertex* Terrain::updateMinY() {
    TerrainVertex* found = nullptr;
    minY = 0.0f;
    for (TerrainVertex& v : vertices_) {
        if (v.y < minY) {
            minY = v.y;
            found = &v;
        }
    }
    return found;
}

void Terrain::refreshColumns() const {
    if (columnsValid_)
        return;
    columnsValid_ = true;
    ++columnsBuilt_;
    std::vector<PolygonColumns::Range> boxes, spans;
    byOrder_.clear();
    triangles_.clear();
    for (TerrainPolygon& p : polygons_) {
        triangles_.push_back(TriangleTest::of(p));
        // A box the corner rule leaves empty holds no point. The entry keeps the strict box's
        // own numbers, so testing it is the same test.
        const PolygonColumns::Box strict{p.leftmost->x, p.rightmost->x, p.topmost->y, p.bottommost->y};
        boxes.push_back({&p, p.leftmost->x, p.rightmost->x, p.leftmost->x < p.rightmost->x, strict});
        const TerrainVertex &a = *p.vertex[0], &b = *p.vertex[1], &c = *p.vertex[2];
        const auto [left, right] = cornerRange(a.x, b.x, c.x);
        const auto [top, bottom] = cornerRange(a.y, b.y, c.y);
        const bool numbers = !std::isnan(a.x) && !std::isnan(b.x) && !std::isnan(c.x) && !std::isnan(a.y) &&
                             !std::isnan(b.y) && !std::isnan(c.y);
        byOrder_.push_back({&p, {left, right, top, bottom}, numbers});
        spans.push_back(
            {&p, std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), true, {left, right, top, bottom}});
    }
    pointColumns_.build(boxes);
    spanColumns_.build(spans);
}

namespace {

// The last polygon in list order that `counted` accepts and whose strict box and triangle hold the
// point: later polygons lie on top. Only the point's column is walked when there are columns.
template <typename Counted>
TerrainPolygon* lastPolygonAt(const PolygonColumns& columns, const std::vector<TriangleTest>& triangles,
                              const OwningList<TerrainPolygon>& polygons, float x, float y, Counted counted) {
    // The box test is cheap and comes first; in a column it needs only the entry.
    if (columns.usable()) {
        // From the end, so the first that holds the point is the answer.
        const PolygonColumns::Column& column = columns.at(x);
        for (auto e = column.rbegin(); e != column.rend(); ++e) {
            const PolygonColumns::Box& b = e->box;
            if (b.left < x && x < b.right && b.top < y && y < b.bottom && counted(*e->polygon) &&
                triangles[static_cast<std::size_t>(e->order)].holds(x, y))
                return e->polygon;
        }
        return nullptr;
    }
    TerrainPolygon* found = nullptr;
    for (TerrainPolygon& p : polygons) {
        if (counted(p) && inStrictBox(p, x, y) && p.pointInTriangle(x, y))
            found = &p;
    }
    return found;
}

}  // namespace

TerrainPolygon* Terrain::findPolygonAt(float x, float y, bool solidOnly) const {
    refreshColumns();
    return lastPolygonAt(pointColumns_, triangles_, polygons_, x, y,
                         [solidOnly](const TerrainPolygon& p) { return counts(p, solidOnly); });
}

TerrainPolygon* Terrain::findAnyPolygonAt(float x, float y) const {
    refreshColumns();
    return lastPolygonAt(pointColumns_, triangles_, polygons_, x, y,
                         [](const TerrainPolygon&) { return true; });
}

namespace {

// Whether the segment crosses an edge of the polygon; the corner ranges are compared first.
bool segmentCrosses(const TerrainPolygon& p, const TerrainLine& segment, float x1, float y1, float x2,
                    float y2) {
    const TerrainVertex& a = *p.vertex[0];
    const TerrainVertex& b = *p.vertex[1];
    const TerrainVertex& c = *p.vertex[2];
    auto allBelow = [](float ka, float kb, float kc, float s1, float s2) {
        return ka < s1 && ka < s2 && kb < s1 && kb < s2 && kc < s1 && kc < s2;
    };
    auto allAbove = [](float ka, float kb, float kc, float s1, float s2) {
        return ka > s1 && ka > s2 && kb > s1 && kb > s2 && kc > s1 && kc > s2;
    };
    if (allBelow(a.x, b.x, c.x, x1, x2) || allAbove(a.x, b.x, c.x, x1, x2) ||
        allBelow(a.y, b.y, c.y, y1, y2) || allAbove(a.y, b.y, c.y, y1, y2)) {
        return false;
    }
    return linesCross(makeLine(a.x, a.y, b.x, b.y), segment) ||
           linesCross(makeLine(a.x, a.y, c.x, c.y), segment) ||
           linesCross(makeLine(b.x, b.y, c.x, c.y), segment);
}

}  // namespace

TerrainPolygon* Terrain::segmentHitsTerrain(float x1, float y1, float x2, float y2, bool solidOnly) const {
    const TerrainLine segment = makeLine(x1, y1, x2, y2);
    refreshColumns();
    if (spanColumns_.usable()) {
        // The first crossing in list order: only polygons whose corners reach the segment's x
        // range can cross it, and each column is in list order, so a column is left at the
        // first polygon that comes after the best crossing so far.
        TerrainPolygon* best = nullptr;
        int bestOrder = 0;
        const auto [first, end] = spanColumns_.span(std::min(x1, x2), std::max(x1, x2));
        for (std::size_t i = first; i < end; ++i) {
            for (const PolygonColumns::Entry& e : spanColumns_.column(i)) {
                if (best && e.order >= bestOrder)
                    break;
                // All corners on one side of the segment along an axis: no crossing.
                const PolygonColumns::Box& b = e.box;
                if ((b.right < x1 && b.right < x2) || (b.left > x1 && b.left > x2) ||
                    (b.bottom < y1 && b.bottom < y2) || (b.top > y1 && b.top > y2))
                    continue;
                if (counts(*e.polygon, solidOnly) && segmentCrosses(*e.polygon, segment, x1, y1, x2, y2)) {
                    best = e.polygon;
                    bestOrder = e.order;
                    break;
                }
            }
        }
        return best;
    }
    for (TerrainPolygon& p : polygons_) {
        if (counts(p, solidOnly) && segmentCrosses(p, segment, x1, y1, x2, y2))
            return &p;
    }
    return nullptr;
}

bool Terrain::isInView(float x, float y, int camX, int camY) const {
    return static_cast<float>(camX) < x && x < static_cast<float>(camX + viewWidth) &&
           static_cast<float>(camY) < y && y < static_cast<float>(camY + viewHeight);
}

}  // namespace world
