#pragma once
// The ground of a battlefield: textured triangles over shared vertices, in world pixels
// (x right, y down), with the point and segment queries the battle asks every frame.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/DrawDevice.h"
#include "world/Images.h"
#include "world/OwningList.h"
#include "world/PolygonColumns.h"

namespace world {

struct TerrainVertex {
    float x = 0.0f;
    float y = 0.0f;
    std::uint32_t colour = 0xFFFFFFFFu;
    TerrainVertex* next = nullptr;
    TerrainVertex* previous = nullptr;
};

// Layers of a polygon.
enum PolygonState : std::int32_t {
    kStateFake = 0,    // drawn behind the soldiers, never collides
    kStateSolid = 1,   // drawn in front, stands and stops everything
    kStateHollow = 2,  // drawn in front, stops what flies but cannot be stood on
};

struct TerrainPolygon {
    TerrainVertex* vertex[3] = {nullptr, nullptr, nullptr};
    TerrainVertex* leftmost = nullptr;
    TerrainVertex* rightmost = nullptr;
    TerrainVertex* topmost = nullptr;
    TerrainVertex* bottommost = nullptr;
    TerrainVertex* middle = nullptr;
    TerrainPolygon* next = nullptr;
    TerrainPolygon* previous = nullptr;
    int textureSlot = 0;  // terrain texture slot 0..2 of the theme
    bool grass = false;   // grass strip along the top edge, from overlay slot kGrassImageSlot
    float grassUExtent = 0.0f;
    float grassVExtent = 0.0f;
    std::int32_t state = kStateSolid;

    void computeExtremes();
    bool pointInTriangle(float px, float py) const;  // the triangle test alone, without the box
};

// The triangle test with the numbers it takes from the corners worked out beforehand, so the
// point queries can keep them per polygon; TerrainPolygon::pointInTriangle works them out each time.
struct TriangleTest {
    float ax, ay, bx, by, cx, cy;
    float e1x, e1y, e2x, e2y;  // the first two edges in whole pixels
    float e3x, e3y;            // the third edge, a minus c
    bool turnsNegative;        // the first two edges' turn: which side counts as inside

    static TriangleTest of(const TerrainPolygon& p);
    bool holds(float px, float py) const {
        const float s1 = e1x * (py - ay) - e1y * (px - ax);
        const float s2 = e2x * (py - by) - e2y * (px - bx);
        const float s3 = e3x * (py - cy) - e3y * (px - cx);
        if (turnsNegative)
            return s1 < 0 && s2 < 0 && s3 < 0;
        return s1 >= 0 && s2 >= 0 && s3 >= 0;
    }
};

// A straight line through two points, as the segment test uses it.
struct TerrainLine {
    float slope;
    float intercept;
    float xMin;
    float xMax;
};
TerrainLine makeLine(float xa, float ya, float xb, float yb);
bool linesCross(const TerrainLine& l1, const TerrainLine& l2);

class Terrain {
  public:
    // Screen size, set by the program at start-up; used for culling.
    std::int32_t viewWidth = 0;
    std::int32_t viewHeight = 0;
    float maxX = 0.0f;  // largest vertex x, at least 0 (updateMaxX)
    float minY = 0.0f;  // smallest vertex y, at most 0 (updateMinY)

    // The theme's slot arrays (three textures, sixteen overlays); not owned.
    void setImages(const Image* textures, const Image* overlays) {
        textures_ = textures;
        overlays_ = overlays;
    }

    const OwningList<TerrainVertex>& vertices() const { return vertices_; }
    const OwningList<TerrainPolygon>& polygons() const { return polygons_; }
    TerrainVertex* firstVertex() const { return vertices_.first(); }
    TerrainPolygon* firstPolygon() const { return polygons_.first(); }

    TerrainVertex* addVertex(float x, float y);
    TerrainPolygon* addPolygon(TerrainVertex* v0, TerrainVertex* v1, TerrainVertex* v2, int textureSlot);
    void clear();
    int vertexCount() const { return vertices_.count(); }
    int polygonCount() const { return polygons_.count(); }
    int vertexPosition(const TerrainVertex* vertex) const;
    TerrainVertex* vertexAt(int position) const;
    void removeVertex(TerrainVertex* vertex) { vertices_.remove(vertex); }
    void removePolygon(TerrainPolygon* polygon) {
        polygons_.remove(polygon);
        columnsValid_ = false;
    }
    void removePolygonsUsing(const TerrainVertex* vertex);
    // Whoever moves a vertex calls this afterwards: it renews the corners' roles, the lookup and
    // the draw's culling.
    void refreshPolygonsOf(const TerrainVertex* vertex);
    TerrainVertex* findVertexNear(float x, float y, float radius) const;
    TerrainVertex* updateMaxX();
    TerrainVertex* updateMinY();

    TerrainPolygon* findPolygonAt(float x, float y, bool solidOnly) const;
    TerrainPolygon* findAnyPolygonAt(float x, float y) const;
    TerrainPolygon* segmentHitsTerrain(float x1, float y1, float x2, float y2, bool solidOnly) const;
    bool isInView(float x, float y, int camX, int camY) const;

    // Drawing, with the camera in whole pixels. Back: fake polygons, behind the soldiers.
    // Front: solid and hollow ones. All: every polygon, fake and hollow ones see-through (editor).
    void drawBack(platform::DrawDevice& device, int camX, int camY);
    void drawFront(platform::DrawDevice& device, bool wireframe, int camX, int camY);
    void drawAll(platform::DrawDevice& device, bool wireframe, int camX, int camY);
    // The marker centred on every vertex strictly within 16 pixels beyond the view's edges (editor).
    void drawVertices(Image& marker, int camX, int camY) const;

  private:
    enum class Layer { Back, Front, All };
    void drawLayer(platform::DrawDevice& device, Layer layer, bool wireframe, int camX, int camY);
    bool touchesView(const TerrainPolygon& p, int camX, int camY) const;
    void drawTriangle(platform::DrawDevice& device, const TerrainPolygon& p, int camX, int camY,
                      bool tint) const;
    void drawGrass(platform::DrawDevice& device, TerrainPolygon& p, int camX, int camY) const;
    void drawOutline(platform::DrawDevice& device, const TerrainPolygon& p, int camX, int camY) const;

    // The point and segment queries run several times per soldier and projectile every frame;
    // columns let them look at nearby polygons only. Rebuilt on the first query after a change.
    void refreshColumns() const;

    OwningList<TerrainVertex> vertices_;
    OwningList<TerrainPolygon> polygons_;
    mutable PolygonColumns pointColumns_;  // by strict box, for the point queries
    mutable PolygonColumns spanColumns_;   // by corner x range, for the segment query and the draw
    // A polygon with its corners' range, which settles whether it touches the view.
    struct Listed {
        TerrainPolygon* polygon;
        PolygonColumns::Box corners;  // endless along an axis where a corner is not a number
        bool cornersAreNumbers;       // false: only the corners themselves can tell
    };
    mutable std::vector<Listed> byOrder_;          // the list, by position
    mutable std::vector<TriangleTest> triangles_;  // by position, for the point queries
    mutable bool columnsValid_ = false;
    mutable std::uint64_t columnsBuilt_ = 0;  // counts the builds, so what depends on one can tell
    // The polygons of the view's columns in list order, kept while the camera stays in the same
    // columns of the same build, as it mostly does from frame to frame.
    std::vector<Listed> drawCandidates_;
    std::pair<std::size_t, std::size_t> candidateSpan_{0, 0};
    std::uint64_t candidatesBuilt_ = 0;
    std::vector<std::uint64_t> drawMarks_;  // scratch: one bit per list position
    const Image* textures_ = nullptr;
    const Image* overlays_ = nullptr;
};

}  // namespace world
