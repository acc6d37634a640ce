/*
 * Snaps values to the placement grid and draws it as one line list. When spacing is zero or below,
 * snap returns its input and draw returns before touching the device.
 */
#include "editor/Grid.h"

#include <cmath>
#include <vector>

namespace editor {
namespace {

constexpr std::uint32_t kGridColour = 0x28000000u;  // black, mostly see-through

// Screen coordinate of the first line at or after 0. With camera 50 and g 16, fmod gives 2, so the
// line is at 14; with camera -50, fmod gives -2, so it is at 2.
float firstLine(float camera, float g) {
    const float offset = -std::fmod(camera, g);
    return offset < 0.0f ? offset + g : offset;
}

}  // namespace

float Grid::snap(float value) const {
    // Non-finite values pass through unchanged.
    if (spacing <= 0 || !std::isfinite(value))
        return value;
    const float g = static_cast<float>(spacing);
    // Rounds half up: 12 at spacing 8 gives 16, and -12 gives -8.
    return std::floor(value / g + 0.5f) * g;
}

void Grid::draw(platform::DrawDevice& device, float cameraX, float cameraY, int width, int height) const {
    if (spacing <= 0)
        return;
    const float g = static_cast<float>(spacing);
    std::vector<platform::Vertex> lines;
    // A size guess only; push_back grows the vector if more lines are needed.
    lines.reserve(static_cast<std::size_t>((width + height) / spacing + 4) * 2);
    // The first line at or right of (below) the screen's edge; fmod stays exact however far the
    // view has been scrolled.
    for (float x = firstLine(cameraX, g); x <= static_cast<float>(width); x += g) {
        lines.push_back(platform::screenVertex(x, 0.0f, kGridColour));
        lines.push_back(platform::screenVertex(x, static_cast<float>(height), kGridColour));
    }
    for (float y = firstLine(cameraY, g); y <= static_cast<float>(height); y += g) {
        lines.push_back(platform::screenVertex(0.0f, y, kGridColour));
        lines.push_back(platform::screenVertex(static_cast<float>(width), y, kGridColour));
    }
    if (lines.empty())
        return;
    device.setTexture(nullptr);
    // Two points per line, so the line count is half the point count.
    device.draw(platform::Primitive::LineList, static_cast<int>(lines.size() / 2), lines.data());
}

}  // namespace editor
