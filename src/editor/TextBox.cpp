/*
 * Draws a TextBox as a shaded quad centred on the screen with its lines over it, each line split
 * at tabs into cells placed at the box's column offsets.
 */
#include "editor/TextBox.h"

#include <algorithm>

#include "editor/Editor.h"

namespace editor {

namespace {
constexpr std::uint32_t kShade = 0xE0202020u;
constexpr std::uint32_t kText = 0xFFFFFFFFu;
constexpr std::uint32_t kHighlight = 0xFFFFE040u;
}  // namespace

void drawTextBox(Editor& e, render::GraphicsDevice& graphics, const TextBox& box) {
    platform::DrawDevice* device = graphics.device();
    if (!device)
        return;
    // Height is 20 pixels plus 12 per line: three lines give 56, so the box starts 28 above the
    // middle.
    const float w = box.width, h = 20.0f + 12.0f * static_cast<float>(box.lines.size());
    const float x = static_cast<float>(e.screenWidth / 2) - w / 2,
                y = static_cast<float>(e.screenHeight / 2) - h / 2;
    const platform::Vertex shade[4] = {
        platform::screenVertex(x, y, kShade), platform::screenVertex(x + w, y, kShade),
        platform::screenVertex(x + w, y + h, kShade), platform::screenVertex(x, y + h, kShade)};
    // The shade is drawn with no texture set, as two triangles of a fan over the four corners.
    device->setTexture(nullptr);
    device->draw(platform::Primitive::TriangleFan, 2, shade);
    for (std::size_t i = 0; i < box.lines.size(); ++i) {
        const std::uint32_t colour = static_cast<int>(i) == box.highlighted ? kHighlight : kText;
        const float rowY = y + 16 + 12 * static_cast<float>(i);
        const std::string& line = box.lines[i];
        std::size_t start = 0;
        for (std::size_t cell = 0;; ++cell) {
            const std::size_t tab = line.find('\t', start);
            // Cell k starts at columns[k-1]; cells past the last offset all share it, and with no
            // columns every cell starts at the left edge.
            const float offset =
                cell == 0 || box.columns.empty() ? 0.0f : box.columns[std::min(cell, box.columns.size()) - 1];
            const std::string text =
                line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            e.assets.font.draw(x + 12 + offset, rowY, colour, text, false);
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
    }
}

}  // namespace editor
