/*
 * Draws the terrain through a DrawDevice in three layers: fake polygons behind the soldiers, solid
 * and hollow ones in front, and every polygon for the editor. drawBack, drawFront and drawAll all
 * go through drawLayer. drawLayer either scans the whole polygon list or, when the span columns
 * are usable, takes only the polygons in the view's columns. Each chosen polygon is drawn as a
 * textured triangle with an optional grass strip, or as a black outline in wireframe. The
 * candidate list is kept from frame to frame while the view stays in the same columns of the same
 * column build. drawGrass stores the grass texture extents in the polygon the first time it draws
 * it.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "world/Numbers.h"
#include "world/Terrain.h"

namespace world {
namespace {

using platform::screenVertex;

// The grass strip reaches 9 pixels above its edge and 11 below: 20 pixels in all.
constexpr float kGrassAbove = 9.0f;
constexpr float kGrassBelow = 11.0f;
constexpr float kGrassHeight = 20.0f;

// The editor tells fake and hollow terrain from solid by their opacity.
std::uint32_t tinted(std::uint32_t colour, std::int32_t state) {
    // Only the alpha byte changes: fake gets 100 and hollow gets 200, so 0xFF336699 on a fake
    // polygon becomes 0x64336699.
    if (state == kStateFake)
        return (colour & 0x00FFFFFFu) | (100u << 24);
    if (state == kStateHollow)
        return (colour & 0x00FFFFFFu) | (200u << 24);
    return colour;
}

}  // namespace

// A box-overlap test on the corners alone, with the view's edges counting as inside. A thin
// triangle whose corners straddle the view without crossing it still passes, which only costs an
// extra draw. A corner that is not a number fails every comparison and so helps no flag.
bool Terrain::touchesView(const TerrainPolygon& p, int camX, int camY) const {
    const float left = static_cast<float>(camX);
    const float right = static_cast<float>(camX + viewWidth);
    const float top = static_cast<float>(camY);
    const float bottom = static_cast<float>(camY + viewHeight);
    bool anyRightOfLeft = false, anyLeftOfRight = false, anyBelowTop = false, anyAboveBottom = false;
    for (const TerrainVertex* v : p.vertex) {
        anyRightOfLeft = anyRightOfLeft || v->x >= left;
        anyLeftOfRight = anyLeftOfRight || v->x <= right;
        anyBelowTop = anyBelowTop || v->y >= top;
        anyAboveBottom = anyAboveBottom || v->y <= bottom;
    }
    return anyRightOfLeft && anyLeftOfRight && anyBelowTop && anyAboveBottom;
}

void Terrain::drawTriangle(platform::DrawDevice& device, const TerrainPolygon& p, int camX, int camY,
                           bool tint) const {
    const bool validSlot = p.textureSlot >= 0 && p.textureSlot < kTerrainTextureSlots;
    // A slot outside 0..kTerrainTextureSlots, or no texture array at all, leaves the triangle
    // untextured.
    const Image* texture = textures_ && validSlot ? &textures_[p.textureSlot] : nullptr;
    // World coordinates over the texture size, so the texture repeats across the world. A
    // missing texture draws the vertex colours alone.
    const float tw = texture && texture->width() > 0 ? static_cast<float>(texture->width()) : 0.0f;
    const float th = texture && texture->height() > 0 ? static_cast<float>(texture->height()) : 0.0f;
    platform::Vertex corners[3];
    for (int i = 0; i < 3; ++i) {
        const TerrainVertex& v = *p.vertex[i];
        const std::uint32_t colour = tint ? tinted(v.colour, p.state) : v.colour;
        // Texture coordinates come from world positions, not screen positions, so the pattern
        // stays fixed to the ground as the camera scrolls: with a 64-pixel texture, x = 160 gives
        // u = 2.5.
        corners[i] = screenVertex(v.x - static_cast<float>(camX), v.y - static_cast<float>(camY), colour,
                                  tw > 0 ? v.x / tw : 0.0f, th > 0 ? v.y / th : 0.0f);
    }
    device.setTexture(texture ? texture->texture() : nullptr);
    device.draw(platform::Primitive::TriangleList, 1, corners);
}

void Terrain::drawGrass(platform::DrawDevice& device, TerrainPolygon& p, int camX, int camY) const {
    const Image* grass = overlays_ ? &overlays_[kGrassImageSlot] : nullptr;
    // Without its image the strip would be a bare white band; leave it out.
    if (!grass || !grass->texture() || grass->width() <= 0 || grass->height() <= 0)
        return;
    // Both extents at zero means they have not been worked out yet. The V extent is always
    // positive afterwards, because the height is checked above, so this runs once per polygon.
    // Example: topmost x 100 and middle x 356 give length 256; with a grass image 128 wide and 40
    // high, that gives u 2 (the image repeats twice) and v 0.5.
    if (p.grassUExtent == 0.0f && p.grassVExtent == 0.0f) {
        const int length = std::abs(truncToInt(p.topmost->x - p.middle->x));
        p.grassUExtent = static_cast<float>(length) / static_cast<float>(grass->width());
        p.grassVExtent = kGrassHeight / static_cast<float>(grass->height());
    }
    const float gx = p.topmost->x - static_cast<float>(camX);
    const float gy = p.topmost->y - static_cast<float>(camY);
    const float hx = p.middle->x - static_cast<float>(camX);
    const float hy = p.middle->y - static_cast<float>(camY);
    // The strip follows the edge from the topmost to the middle corner and is only shifted
    // vertically. On a slope it therefore shears with the edge rather than standing perpendicular
    // to it. The fan draws the four points as two triangles.
    const platform::Vertex quad[4] = {
        screenVertex(gx, gy - kGrassAbove, 0xFFFFFFFFu, 0.0f, 0.0f),
        screenVertex(hx, hy - kGrassAbove, 0xFFFFFFFFu, p.grassUExtent, 0.0f),
        screenVertex(hx, hy + kGrassBelow, 0xFFFFFFFFu, p.grassUExtent, p.grassVExtent),
        screenVertex(gx, gy + kGrassBelow, 0xFFFFFFFFu, 0.0f, p.grassVExtent),
    };
    device.setTexture(grass->texture());
    device.draw(platform::Primitive::TriangleFan, 2, quad);
}

void Terrain::drawOutline(platform::DrawDevice& device, const TerrainPolygon& p, int camX, int camY) const {
    platform::Vertex strip[4];
    // i % 3 brings the fourth point back to the first corner, so the three-segment line strip
    // closes the triangle.
    for (int i = 0; i < 4; ++i) {
        const TerrainVertex& v = *p.vertex[i % 3];
        strip[i] = screenVertex(v.x - static_cast<float>(camX), v.y - static_cast<float>(camY), 0xFF000000u,
                                0.0f, 0.0f);
    }
    device.setTexture(nullptr);
    device.draw(platform::Primitive::LineStrip, 3, strip);
}

void Terrain::drawLayer(platform::DrawDevice& device, Layer layer, bool wireframe, int camX, int camY) {
    auto inLayer = [layer](const TerrainPolygon& p) {
        if (layer == Layer::Back)
            return p.state == kStateFake;
        if (layer == Layer::Front)
            return p.state == kStateSolid || p.state == kStateHollow;
        return true;
    };
    auto drawOne = [&](TerrainPolygon& p) {
        if (wireframe) {
            drawOutline(device, p, camX, camY);
            return;
        }
        drawTriangle(device, p, camX, camY, layer == Layer::All);
        if (p.grass)
            drawGrass(device, p, camX, camY);
    };
    // Columns and byOrder_ may be stale after an edit, so they are rebuilt before either path
    // reads them. If they cannot be used, the plain list walk keeps the same draw order.
    refreshColumns();
    if (!spanColumns_.usable()) {
        for (TerrainPolygon& p : polygons_) {
            if (inLayer(p) && touchesView(p, camX, camY))
                drawOne(p);
        }
        return;
    }
    // Only polygons whose corners reach the view's x range can touch it, and those all lie in the
    // view's columns. Marking them by list position keeps the list's order (later ones are drawn
    // on top) and counts a polygon spanning several columns once.
    const float left = static_cast<float>(camX);
    const float right = static_cast<float>(camX + viewWidth);
    const float top = static_cast<float>(camY);
    const float bottom = static_cast<float>(camY + viewHeight);
    // min/max keeps the range ordered even if viewWidth were negative.
    const auto span = spanColumns_.span(std::min(left, right), std::max(left, right));
    // columnsBuilt_ changes on every rebuild, so an edit invalidates the cached candidates even
    // when the camera has not moved between columns.
    if (span != candidateSpan_ || candidatesBuilt_ != columnsBuilt_) {
        candidateSpan_ = span;
        candidatesBuilt_ = columnsBuilt_;
        drawMarks_.assign((byOrder_.size() + 63) / 64, 0);
        for (std::size_t c = span.first; c < span.second; ++c) {
            for (const PolygonColumns::Entry& e : spanColumns_.column(c))
                drawMarks_[static_cast<std::size_t>(e.order) / 64] |= std::uint64_t{1} << (e.order % 64);
        }
        drawCandidates_.clear();
        for (std::size_t w = 0; w < drawMarks_.size(); ++w) {
            // Words are read in ascending order, and countr_zero gives each word's lowest set bit,
            // which bits &= bits - 1 then clears. Positions therefore come out ascending, in list
            // order.
            for (std::uint64_t bits = drawMarks_[w]; bits != 0; bits &= bits - 1)
                drawCandidates_.push_back(
                    byOrder_[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))]);
        }
    }
    for (const Listed& l : drawCandidates_) {
        if (!inLayer(*l.polygon))
            continue;
        // Some corner lies on the view's side of each edge: the corners' range says the same.
        const PolygonColumns::Box& b = l.corners;
        // The same four conditions as touchesView, read from the stored corner range. A range made
        // endless by a non-number corner always passes, so touchesView settles those polygons
        // below.
        if (!(b.right >= left && b.left <= right && b.bottom >= top && b.top <= bottom))
            continue;
        if (!l.cornersAreNumbers && !touchesView(*l.polygon, camX, camY))
            continue;
        drawOne(*l.polygon);
    }
}

void Terrain::drawBack(platform::DrawDevice& device, int camX, int camY) {
    drawLayer(device, Layer::Back, false, camX, camY);
}

void Terrain::drawFront(platform::DrawDevice& device, bool wireframe, int camX, int camY) {
    drawLayer(device, Layer::Front, wireframe, camX, camY);
}

void Terrain::drawAll(platform::DrawDevice& device, bool wireframe, int camX, int camY) {
    drawLayer(device, Layer::All, wireframe, camX, camY);
}

void Terrain::drawVertices(Image& marker, int camX, int camY) const {
    // The bounds are strict, so a vertex exactly 16 pixels beyond an edge gets no marker.
    const float left = static_cast<float>(camX) - 16.0f;
    const float right = static_cast<float>(camX + viewWidth) + 16.0f;
    const float top = static_cast<float>(camY) - 16.0f;
    const float bottom = static_cast<float>(camY + viewHeight) + 16.0f;
    for (const TerrainVertex& v : vertices_) {
        if (left < v.x && v.x < right && top < v.y && v.y < bottom) {
            marker.draw(v.x - static_cast<float>(camX), v.y - static_cast<float>(camY), true, v.colour);
        }
    }
}

}  // namespace world
